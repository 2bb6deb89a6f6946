// Route files: saving the route into a database file with one table "route" (fields name,
// time, lat, lon, alt; one row per point) and loading it back, with the file dialogs.
#pragma once

#include <windows.h>
#include <commdlg.h>

#include "quarnel/storage.h"

#include <cstddef>

// The "Save Route" command: asks for a file name and saves the route there.
void SaveRouteDialog();

// The "Load Route" command: asks for a route file and replaces the route by its rows.
void OpenRouteDialog();

// What "Load Route" does with the chosen name: a folder, or a name whose attributes cannot
// be read, loads nothing; otherwise the file is loaded, and "Clear Route" is disabled when
// no point was read.
void LoadChosenRouteFile(const wchar_t* path);

// Fill the file dialog records of the two commands (the dialogs' file-name buffers are
// g_saveFileName and g_openFileName).
void FillSaveRouteDialog(OPENFILENAMEW* ofn);
void FillOpenRouteDialog(OPENFILENAMEW* ofn);

// Creates an empty route file at path through the storage (any file of that name is
// replaced). 0 or the library's result.
DBRESULT CreateRouteFile(IDBStorage* storage, const wchar_t* path);

// Writes every route point into a new route file at path. The file is written under a
// temporary name in the same folder, no longer than the name in path, and moved over path
// only when the whole save has succeeded; on failure a file already at path stays as it
// was. 0 or the first failure.
DBRESULT SaveRouteFile(const wchar_t* path);

// Replaces the route by the rows of the route file at path, rebuilding markers, lines, list
// entries and the total length. Reading ends at the first failure, or at a coordinate that
// is not a finite latitude within +-90 or longitude within +-180 degrees; the points read
// until then stay.
void LoadRouteFile(const wchar_t* path);

// A heap copy of a wide string, held by the reader for one row.
class OwnedWideString {
public:
    explicit OwnedWideString(const wchar_t* text);
    ~OwnedWideString();
    OwnedWideString(const OwnedWideString&) = delete;
    OwnedWideString& operator=(const OwnedWideString&) = delete;

    const wchar_t* Text() const { return text_; }
    size_t Length() const { return length_; }
    size_t Capacity() const { return capacity_; }

private:
    wchar_t* text_;
    size_t length_;
    size_t capacity_;
};
