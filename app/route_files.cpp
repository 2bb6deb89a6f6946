#include "route_files.h"

#include "app_state.h"
#include "main_dialog.h"
#include "resource.h"
#include "script_bridge.h"

#include "quarnel/database.h"
#include "quarnel/descriptors.h"
#include "quarnel/record_set.h"
#include "quarnel/value.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <string>

static_assert(sizeof(wchar_t) == sizeof(char16_t), "UTF-16 text is handed to the database as is");
#ifndef _WIN64
static_assert(sizeof(OPENFILENAMEW) == 88, "the full record with the Windows 2000 fields");
#endif

namespace {

const wchar_t kRouteFilter[] = L"Kestrelle Routes (*.kroute)\0*.kroute\0";
constexpr DWORD kSaveFlags =
    OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST | OFN_EXPLORER | OFN_DONTADDTORECENT; // 0x2080802
constexpr DWORD kOpenFlags =
    OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST | OFN_EXPLORER | OFN_DONTADDTORECENT; // 0x2081800
static_assert(kSaveFlags == 0x2080802 && kOpenFlags == 0x2081800, "file dialog flags");

constexpr uint32_t kReadMode = 1;
constexpr uint32_t kReadWriteMode = 3;

const char16_t* Utf16(const wchar_t* text) {
    return reinterpret_cast<const char16_t*>(text);
}

void FillRouteDialog(OPENFILENAMEW* ofn, wchar_t* file, DWORD fileChars, DWORD flags,
                     const wchar_t* defaultExtension) {
    std::memset(ofn, 0, sizeof *ofn);
    ofn->lStructSize = sizeof *ofn;
    ofn->hwndOwner = nullptr;
    ofn->hInstance = g_hInstance;
    ofn->lpstrFilter = kRouteFilter;
    ofn->lpstrFile = file;
    ofn->nMaxFile = fileChars;
    ofn->Flags = flags;
    ofn->lpstrDefExt = defaultExtension;
}

// The objects of one save or load, released in the reverse order of their making: a
// stream before its record set, the record set before the database, the database before
// the storage.
struct RouteFileSession {
    IFileStorage* storage = nullptr;
    IDataBase* database = nullptr;
    IRecordSet* records = nullptr;

    ~RouteFileSession() { Finish(); }

    // Releases everything; the first failure of closing the database, else 0.
    DBRESULT Finish() {
        if (records != nullptr)
            records->Release();
        records = nullptr;
        DBRESULT closed = 0;
        if (database != nullptr)
            closed = database->Close();
        database = nullptr;
        if (storage != nullptr)
            ReleaseStorage(storage);
        storage = nullptr;
        return closed;
    }
};

// Writes one BLOB field of the current new record: 8 bytes as they lie in memory.
DBRESULT WriteCoordinate(IRecordSet* records, const char16_t* field, double value) {
    IWriteStream* stream = nullptr;
    DBRESULT result = records->CreateBlobWrite(field, 0, &stream);
    if (result != 0)
        return result;
    result = stream->Write(&value, sizeof value);
    const DBRESULT released = stream->Release();
    return result != 0 ? result : released;
}

DBRESULT ReadCoordinate(IRecordSet* records, const char16_t* field, double* value) {
    IReadStream* stream = nullptr;
    DBRESULT result = records->OpenBlobRead(field, &stream);
    if (result != 0)
        return result;
    result = stream->Read(value, sizeof *value);
    stream->Release();
    return result;
}

bool IsValidPosition(double latitude, double longitude) {
    return std::isfinite(latitude) && std::isfinite(longitude) && std::fabs(latitude) <= 90.0 &&
           std::fabs(longitude) <= 180.0;
}

DBRESULT WriteRoutePoints(IRecordSet* records) {
    for (int i = 0; i < g_routePointCount; ++i) {
        const RoutePoint& point = g_routePoints[i];
        DBRESULT result = records->AddNew(nullptr);
        if (result == 0) {
            CValue name(Utf16(point.name));
            result = records->SetValue(u"name", &name);
        }
        if (result == 0) {
            CValue zero(0);
            result = records->SetValue(u"time", &zero);
        }
        if (result == 0) {
            CValue zero(0);
            result = records->SetValue(u"alt", &zero);
        }
        if (result == 0)
            result = WriteCoordinate(records, u"lat", point.latitude);
        if (result == 0)
            result = WriteCoordinate(records, u"lon", point.longitude);
        if (result == 0)
            result = records->Update();
        if (result != 0)
            return result;
    }
    return 0;
}

// Characters of a temporary name: never more than the name it stands in for, so that the
// temporary path is never longer than the path itself.
constexpr size_t kTemporaryNameChars = 8;
constexpr wchar_t kNameDigits[] = L"0123456789abcdefghijklmnopqrstuvwxyz";
constexpr uint64_t kNameRadix = 36;
constexpr int kTemporaryNameTries = 256;

// Claims a name for the new file beside path that no file has yet: the same folder part,
// then "~" and base-36 digits (a digit alone for a one-character name), no longer than
// the name in path. The claimed empty file is at temporary; false (with the system's
// error) when no name can be had.
bool MakeTemporaryName(const wchar_t* path, std::wstring* temporary) {
    size_t nameAt = 0; // after the last separator, or after the drive of "C:name"
    for (size_t i = 0; path[i] != L'\0'; ++i) {
        if (path[i] == L'\\' || path[i] == L'/' || (i == 1 && path[i] == L':'))
            nameAt = i + 1;
    }
    const wchar_t* name = path + nameAt;
    const size_t nameLength = std::wcslen(name);
    if (nameLength == 0) {
        SetLastError(ERROR_INVALID_NAME);
        return false;
    }
    const size_t length = nameLength < kTemporaryNameChars ? nameLength : kTemporaryNameChars;
    const size_t digits = length > 1 ? length - 1 : 1;
    uint64_t values = 1;
    for (size_t i = 0; i < digits; ++i)
        values *= kNameRadix;

    uint64_t value = (static_cast<uint64_t>(GetCurrentProcessId()) << 20) ^ GetTickCount();
    for (int attempt = 0; attempt < kTemporaryNameTries && attempt < static_cast<int64_t>(values);
         ++attempt, ++value) {
        std::wstring candidate(path, nameAt);
        if (length > 1)
            candidate += L'~';
        uint64_t v = value % values;
        for (size_t i = 0; i < digits; ++i, v /= kNameRadix)
            candidate += kNameDigits[v % kNameRadix];
        if (CompareStringOrdinal(candidate.c_str() + nameAt, -1, name, -1, TRUE) == CSTR_EQUAL)
            continue; // the file to be replaced, or to be made
        HANDLE file = CreateFileW(candidate.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file != INVALID_HANDLE_VALUE) {
            CloseHandle(file);
            *temporary = candidate;
            return true;
        }
        const DWORD error = GetLastError();
        if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS &&
            error != ERROR_ACCESS_DENIED)
            return false; // no folder, or a name the system refuses: every try would fail
    }
    SetLastError(ERROR_FILE_EXISTS);
    return false;
}

DBRESULT LastError() {
    const DWORD error = GetLastError();
    return error != 0 ? error : ERROR_GEN_FAILURE;
}

} // namespace

OwnedWideString::OwnedWideString(const wchar_t* text)
    : length_(text != nullptr ? std::wcslen(text) : 0), capacity_(length_ + 1) {
    text_ = new wchar_t[capacity_];
    if (length_ > 0)
        std::wmemcpy(text_, text, length_);
    text_[length_] = L'\0';
}

OwnedWideString::~OwnedWideString() {
    delete[] text_;
}

void FillSaveRouteDialog(OPENFILENAMEW* ofn) {
    FillRouteDialog(ofn, g_saveFileName, sizeof g_saveFileName / sizeof g_saveFileName[0],
                    kSaveFlags, L"kroute");
}

void FillOpenRouteDialog(OPENFILENAMEW* ofn) {
    FillRouteDialog(ofn, g_openFileName, sizeof g_openFileName / sizeof g_openFileName[0],
                    kOpenFlags, nullptr);
}

void SaveRouteDialog() {
    OPENFILENAMEW ofn;
    FillSaveRouteDialog(&ofn);
    if (GetSaveFileNameW(&ofn))
        SaveRouteFile(g_saveFileName);
}

void OpenRouteDialog() {
    OPENFILENAMEW ofn;
    FillOpenRouteDialog(&ofn);
    if (GetOpenFileNameW(&ofn))
        LoadChosenRouteFile(g_openFileName);
}

void LoadChosenRouteFile(const wchar_t* path) {
    // INVALID_FILE_ATTRIBUTES has the directory bit set too: nothing is loaded then.
    if ((GetFileAttributesW(path) & FILE_ATTRIBUTE_DIRECTORY) != 0)
        return;
    LoadRouteFile(path);
    if (g_routePointCount == 0)
        EnableWindow(GetDlgItem(g_hMainDialog, IDC_CLEAR_ROUTE), FALSE);
}

DBRESULT CreateRouteFile(IDBStorage* storage, const wchar_t* path) {
    IDataBaseConstructor* descriptor = nullptr;
    DBRESULT result = CreateDataBaseDescriptor(u"", nullptr, &descriptor);
    if (result != 0)
        return result;
    ITableConstructor* table = nullptr;
    result = descriptor->AddTable(u"route", &table);
    static const struct {
        const char16_t* name;
        uint16_t type;
    } kFields[] = {{u"name", VALUE_WSTRING},
                   {u"time", VALUE_INT32},
                   {u"lat", VALUE_BLOB},
                   {u"lon", VALUE_BLOB},
                   {u"alt", VALUE_INT32}};
    for (const auto& field : kFields) {
        if (result != 0)
            break;
        result = table->AddField(field.name, field.type, nullptr);
    }
    if (result == 0) {
        storage->DeleteFile(Utf16(path)); // no such file is no error
        result = descriptor->CreateDataBaseFile(storage, Utf16(path), 0);
    }
    descriptor->Release();
    return result;
}

DBRESULT SaveRouteFile(const wchar_t* path) {
    if (path == nullptr || path[0] == L'\0')
        return DBE_INVALID_ARGUMENT;
    std::wstring name;
    if (!MakeTemporaryName(path, &name))
        return LastError();
    const wchar_t* temporary = name.c_str();

    RouteFileSession session;
    DBRESULT result = CreateFileStorage(nullptr, &session.storage);
    if (result == 0)
        result = CreateRouteFile(session.storage, temporary);
    if (result == 0)
        result = OpenDataBase(session.storage, Utf16(temporary), nullptr, &session.database);
    if (result == 0)
        result = session.database->OpenRecordSet(0, kReadWriteMode, &session.records);
    if (result == 0)
        result = WriteRoutePoints(session.records);
    // Closing writes the free-block trailer: a file whose close failed is not complete.
    const DBRESULT closed = session.Finish();
    if (result == 0)
        result = closed;

    if (result == 0 &&
        !MoveFileExW(temporary, path, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        result = LastError();
    if (result != 0)
        DeleteFileW(temporary);
    return result;
}

void LoadRouteFile(const wchar_t* path) {
    ScriptClearMarkers();
    SendDlgItemMessageW(g_hMainDialog, IDC_ROUTE_LIST, LB_RESETCONTENT, 0, 0);
    std::free(g_routePoints);
    g_routePoints = nullptr;
    g_routePointCount = 0;
    g_routeLengthKm = 0.0;

    RouteFileSession session;
    uint32_t rows = 0;
    DBRESULT result = CreateFileStorage(nullptr, &session.storage);
    if (result == 0)
        result = OpenDataBase(session.storage, Utf16(path), nullptr, &session.database);
    if (result == 0)
        result = session.database->OpenRecordSet(0, kReadMode, &session.records);
    if (result == 0)
        result = session.records->GetRecordCount(&rows);
    if (result == 0 && rows > 0)
        result = session.records->MoveFirst();

    IRecordSet* records = session.records;
    for (uint32_t row = 0; result == 0 && row < rows; ++row) {
        CValue value;
        result = records->GetValue(u"name", &value);
        if (result != 0)
            break;
        const char16_t* text = value.GetType() == VALUE_WSTRING ? value.GetWideString() : nullptr;
        OwnedWideString name(reinterpret_cast<const wchar_t*>(text));

        double latitude = 0.0;
        double longitude = 0.0;
        result = ReadCoordinate(records, u"lat", &latitude);
        if (result == 0)
            result = ReadCoordinate(records, u"lon", &longitude);
        if (result != 0)
            break;
        if (!IsValidPosition(latitude, longitude) ||
            AppendRoutePoint(latitude, longitude, name.Text()) == 0)
            break;

        ScriptAddMarker(latitude, longitude);
        if (g_routePointCount > 1) {
            ScriptAddLine();
            const RoutePoint& previous = g_routePoints[g_routePointCount - 2];
            g_routeLengthKm +=
                ScriptGetDistance(latitude, longitude, previous.latitude, previous.longitude);
        }
        AddRouteEntry(latitude, longitude, name.Text());

        if (row + 1 < rows)
            result = records->MoveNext();
    }

    ShowRouteLength();
}
