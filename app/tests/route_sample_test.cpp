// The route file written by the Windows program (app/tests/data/windows3.kroute, made by
// app_route_files_test's sample writer) read back by this tree's build of the database
// library.
#include "quarnel/database.h"
#include "quarnel/record_set.h"
#include "quarnel/value.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

TEST(RouteSampleTest, RowsWrittenOnWindowsReadBack) {
    IFileStorage* storage = nullptr;
    ASSERT_EQ(CreateFileStorage(nullptr, &storage), 0u);
    IDataBase* database = nullptr;
    ASSERT_EQ(OpenDataBase(storage, u"" PQ_ROUTE_SAMPLE, nullptr, &database), 0u);
    IRecordSet* records = nullptr;
    ASSERT_EQ(database->OpenRecordSet(0, 1, &records), 0u);

    const struct {
        const char16_t* name;
        double lat, lon;
    } expected[] = {
        {u"Montr\u00e9al", 45.5, -73.25}, {u"", -33.9, 151.2}, {u"Null Island", 0.0, 0.0}};
    uint32_t count = 0;
    ASSERT_EQ(records->GetRecordCount(&count), 0u);
    ASSERT_EQ(count, 3u);
    ASSERT_EQ(records->MoveFirst(), 0u);
    for (uint32_t row = 0; row < count; ++row) {
        CValue name;
        ASSERT_EQ(records->GetValue(u"name", &name), 0u);
        ASSERT_EQ(name.GetType(), VALUE_WSTRING);
        EXPECT_EQ(std::u16string(name.GetWideString()), expected[row].name);
        for (const char16_t* field : {u"lat", u"lon"}) {
            IReadStream* stream = nullptr;
            ASSERT_EQ(records->OpenBlobRead(field, &stream), 0u);
            unsigned char bytes[8];
            ASSERT_EQ(stream->Read(bytes, 8), 0u);
            EXPECT_EQ(stream->GetRemaining(), 0u);
            stream->Release();
            // Stored little-endian whatever the machine.
            uint64_t bits = 0;
            for (int i = 7; i >= 0; --i)
                bits = bits << 8 | bytes[i];
            double value;
            std::memcpy(&value, &bits, 8);
            EXPECT_EQ(value, field[1] == u'a' ? expected[row].lat : expected[row].lon);
        }
        if (row + 1 < count) {
            ASSERT_EQ(records->MoveNext(), 0u);
        }
    }
    EXPECT_EQ(records->MoveNext(), DBE_END_OF_DATA);
    records->Release();
    EXPECT_EQ(database->Close(), 0u);
    ReleaseStorage(storage);
}

} // namespace
