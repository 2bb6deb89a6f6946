// The marker image: a PNG decoded through the Windows Imaging Component into 32-bit BGRA
// pixels that the object keeps. COM must be initialised on the calling thread.
#pragma once

#include <windows.h>

#include <cstddef>

class PqImage {
public:
    PqImage() = default;
    ~PqImage();
    PqImage(const PqImage&) = delete;
    PqImage& operator=(const PqImage&) = delete;

    // Decodes the PNG held by a resource of module (null: the executable). Returns false,
    // and leaves the image empty, when there is no resource or it holds no PNG.
    bool LoadFromResource(HRSRC resource, HMODULE module);

    // Decodes a PNG held in memory; false, and an empty image, when it cannot.
    bool LoadFromMemory(const void* data, size_t size);

    void Clear();

    bool IsValid() const { return pixels_ != nullptr; }
    UINT Width() const { return width_; }
    UINT Height() const { return height_; }
    // 32-bit BGRA with straight (not premultiplied) alpha, top row first, Width() * 4
    // bytes a row; null when the image is empty.
    const BYTE* Pixels() const { return pixels_; }

private:
    UINT width_ = 0;
    UINT height_ = 0;
    BYTE* pixels_ = nullptr; // new[]
};
