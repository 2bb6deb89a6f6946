#include "pq_image.h"

#include <wincodec.h>

#include <new>

namespace {

// Larger images are refused rather than allocated.
constexpr UINT kMaxSide = 8192;

template <typename T> void ReleaseIf(T*& p) {
    if (p != nullptr) {
        p->Release();
        p = nullptr;
    }
}

} // namespace

PqImage::~PqImage() {
    Clear();
}

void PqImage::Clear() {
    delete[] pixels_;
    pixels_ = nullptr;
    width_ = 0;
    height_ = 0;
}

bool PqImage::LoadFromResource(HRSRC resource, HMODULE module) {
    Clear();
    if (resource == nullptr)
        return false;
    const DWORD size = SizeofResource(module, resource);
    HGLOBAL loaded = LoadResource(module, resource);
    const void* data = loaded != nullptr ? LockResource(loaded) : nullptr;
    if (data == nullptr || size == 0)
        return false;
    return LoadFromMemory(data, size);
}

bool PqImage::LoadFromMemory(const void* data, size_t size) {
    Clear();
    if (data == nullptr || size == 0 || size > MAXDWORD)
        return false;

    IWICImagingFactory* factory = nullptr;
    IWICStream* stream = nullptr;
    IWICBitmapDecoder* decoder = nullptr;
    IWICBitmapFrameDecode* frame = nullptr;
    IWICFormatConverter* converter = nullptr;
    BYTE* pixels = nullptr;
    UINT width = 0;
    UINT height = 0;

    // The stream only reads the bytes.
    BYTE* bytes = static_cast<BYTE*>(const_cast<void*>(data));
    HRESULT hr = CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                  IID_IWICImagingFactory, reinterpret_cast<void**>(&factory));
    if (SUCCEEDED(hr))
        hr = factory->CreateStream(&stream);
    if (SUCCEEDED(hr))
        hr = stream->InitializeFromMemory(bytes, static_cast<DWORD>(size));
    if (SUCCEEDED(hr))
        hr = factory->CreateDecoder(GUID_ContainerFormatPng, nullptr, &decoder);
    if (SUCCEEDED(hr))
        hr = decoder->Initialize(stream, WICDecodeMetadataCacheOnDemand);
    if (SUCCEEDED(hr))
        hr = decoder->GetFrame(0, &frame);
    if (SUCCEEDED(hr))
        hr = factory->CreateFormatConverter(&converter);
    if (SUCCEEDED(hr))
        hr = converter->Initialize(frame, GUID_WICPixelFormat32bppBGRA, WICBitmapDitherTypeNone,
                                   nullptr, 0.0, WICBitmapPaletteTypeCustom);
    if (SUCCEEDED(hr))
        hr = converter->GetSize(&width, &height);
    if (SUCCEEDED(hr) && (width == 0 || height == 0 || width > kMaxSide || height > kMaxSide))
        hr = E_FAIL;
    if (SUCCEEDED(hr)) {
        pixels = new (std::nothrow) BYTE[static_cast<size_t>(width) * height * 4];
        if (pixels == nullptr)
            hr = E_OUTOFMEMORY;
    }
    if (SUCCEEDED(hr))
        hr = converter->CopyPixels(nullptr, width * 4, width * height * 4, pixels);

    ReleaseIf(converter);
    ReleaseIf(frame);
    ReleaseIf(decoder);
    ReleaseIf(stream);
    ReleaseIf(factory);
    if (FAILED(hr)) {
        delete[] pixels;
        return false;
    }
    pixels_ = pixels;
    width_ = width;
    height_ = height;
    return true;
}
