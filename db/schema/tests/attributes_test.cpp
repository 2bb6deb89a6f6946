// The database's attributes: blocks, links, replacement and removal, on real files.
#include <string.h>

#include <string>

#include "schema_testing.h"

namespace {

constexpr const char16_t* kFile = u"attributes.kroute";

// A database file with its attribute collection bound, through the plain or the faulty
// storage.
class Attributes : public SchemaTest {
protected:
    void SetUp() override {
        SchemaTest::SetUp();
        ASSERT_EQ(CreateRouteFile(kFile), DB_OK);
    }
    // Opens the file, reads its header and binds the collection.
    IStreamManager* Open(IDBStorage* storage = nullptr) {
        manager_ = OpenDataBase(kFile, &descriptor_, storage);
        if (manager_)
            attributes_.Bind(manager_, descriptor_.GetHeaderAddress() + 92);
        return manager_;
    }
    // Releases the collection's manager; the release's result.
    DBRESULT Close() {
        attributes_.Reset();
        IStreamManager* m = manager_;
        manager_ = nullptr;
        return m ? CloseManager(m) : DB_OK;
    }
    std::u16string WideValue(const char16_t* name) {
        CValue v;
        if (attributes_.GetValue(name, &v) != DB_OK || v.GetType() != VALUE_WSTRING)
            return u"?";
        return v.GetWideString();
    }

    CDataBaseDescriptor descriptor_;
    CAttributesCollection attributes_;
    IStreamManager* manager_ = nullptr;
};

TEST_F(Attributes, NewDatabaseHasNone) {
    ASSERT_NE(Open(), nullptr);
    EXPECT_EQ(attributes_.GetCount(), 0);
    CValue v;
    EXPECT_EQ(attributes_.GetValue(u"title", &v), DBE_NOT_FOUND);
    EXPECT_EQ(attributes_.GetValueByIndex(0, &v), DBE_NOT_FOUND);
    EXPECT_EQ(attributes_.GetName(0), nullptr);
    EXPECT_EQ(attributes_.Remove(u"title"), DBE_NOT_FOUND);
    ASSERT_EQ(Close(), DB_OK);
    EXPECT_EQ(Get32(ReadBytes(kFile), 92), 0u);

    CAttributesCollection unbound;
    EXPECT_EQ(unbound.SetValue(u"a", &v), DBE_WRONG_STATE);
    EXPECT_EQ(unbound.GetCount(), 0);
}

// Linking through the root and the next words, in both byte orders.
class AttributeLinks : public Attributes, public ::testing::WithParamInterface<bool> {};

TEST_P(AttributeLinks, LinkAndUnlink) {
    const bool s = GetParam();
    if (s)
        WriteBytes(kFile, SwapDatabaseFile(ReadBytes(kFile)));
    ASSERT_NE(Open(), nullptr);
    CValue title(u"abc");
    ASSERT_EQ(attributes_.SetValue(u"title", &title), DB_OK);
    ASSERT_EQ(Close(), DB_OK);

    Bytes f = ReadBytes(kFile);
    // The value block, then the attribute block, then the root.
    EXPECT_EQ(Get16(f, 408, s), 3);
    EXPECT_EQ(Get16(f, 410, s), u'a');
    EXPECT_EQ(Get16(f, 414, s), u'c');
    const uint32_t first = 416;
    EXPECT_EQ(Get32(f, 92, s), first);
    EXPECT_EQ(Get32(f, first, s), 0u);
    Bytes name(f.begin() + first + 4, f.begin() + first + 38);
    Bytes expectedName{'t', 'i', 't', 'l', 'e'};
    expectedName.resize(34, 0);
    EXPECT_EQ(name, expectedName);
    EXPECT_EQ(Get16(f, first + 38, s), VALUE_WSTRING);
    EXPECT_EQ(Get32(f, first + 40, s), 408u);

    ASSERT_NE(Open(), nullptr);
    CValue count(int32_t{5}), third(u"third");
    ASSERT_EQ(attributes_.SetValue(u"count", &count), DB_OK);
    ASSERT_EQ(attributes_.SetValue(u"last", &third), DB_OK);
    ASSERT_EQ(Close(), DB_OK);
    f = ReadBytes(kFile);
    const uint32_t second = Get32(f, first, s);
    EXPECT_EQ(second, first + 44) << "an integer needs no value block";
    EXPECT_EQ(Get16(f, second + 38, s), VALUE_INT32);
    EXPECT_EQ(Get32(f, second + 40, s), 5u);
    const uint32_t last = Get32(f, second, s);
    EXPECT_NE(last, 0u);
    EXPECT_EQ(Get32(f, last, s), 0u);

    // Read back in list order; then remove the middle, the first and the only one.
    ASSERT_NE(Open(), nullptr);
    ASSERT_EQ(attributes_.GetCount(), 3);
    EXPECT_EQ(std::u16string(attributes_.GetName(0)), u"title");
    EXPECT_EQ(std::u16string(attributes_.GetName(1)), u"count");
    EXPECT_EQ(std::u16string(attributes_.GetName(2)), u"last");
    EXPECT_EQ(WideValue(u"title"), u"abc");
    CValue v;
    ASSERT_EQ(attributes_.GetValueByIndex(1, &v), DB_OK);
    EXPECT_EQ(v.GetInt32(), 5);
    ASSERT_EQ(attributes_.Remove(u"count"), DB_OK);
    ASSERT_EQ(Close(), DB_OK);
    f = ReadBytes(kFile);
    EXPECT_EQ(Get32(f, first, s), last);

    ASSERT_NE(Open(), nullptr);
    ASSERT_EQ(attributes_.Remove(u"title"), DB_OK);
    ASSERT_EQ(Close(), DB_OK);
    f = ReadBytes(kFile);
    EXPECT_EQ(Get32(f, 92, s), last);

    ASSERT_NE(Open(), nullptr);
    ASSERT_EQ(attributes_.GetCount(), 1);
    EXPECT_EQ(WideValue(u"last"), u"third");
    ASSERT_EQ(attributes_.Remove(u"last"), DB_OK);
    EXPECT_EQ(attributes_.GetCount(), 0);
    ASSERT_EQ(Close(), DB_OK);
    f = ReadBytes(kFile);
    EXPECT_EQ(Get32(f, 92, s), 0u);
    ASSERT_TRUE(ParseTrailer(f, s).valid);
}

INSTANTIATE_TEST_SUITE_P(ByteOrder, AttributeLinks, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? std::string("Swapped") : std::string("Native");
                         });

TEST_F(Attributes, ReplacingAStringWritesANewBlockAndFreesTheOld) {
    ASSERT_NE(Open(), nullptr);
    CValue first(u"abc"), second(u"longer text");
    ASSERT_EQ(attributes_.SetValue(u"a", &first), DB_OK);
    ASSERT_EQ(attributes_.SetValue(u"a", &second), DB_OK);
    EXPECT_EQ(attributes_.GetCount(), 1);
    EXPECT_EQ(WideValue(u"a"), u"longer text");
    ASSERT_EQ(Close(), DB_OK);

    const Bytes f = ReadBytes(kFile);
    EXPECT_EQ(Get32(f, 92), 416u) << "the attribute block keeps its place";
    const uint32_t word = Get32(f, 416 + 40);
    EXPECT_EQ(word, 460u);
    EXPECT_EQ(Get16(f, word), 11);
    const Trailer trailer = ParseTrailer(f);
    ASSERT_TRUE(trailer.valid);
    ASSERT_EQ(trailer.entries.size(), 1u);
    EXPECT_EQ(trailer.entries[0].offset, 408u);
    EXPECT_EQ(trailer.entries[0].size, 8u);

    ASSERT_NE(Open(), nullptr);
    EXPECT_EQ(WideValue(u"a"), u"longer text");
}

TEST_F(Attributes, EveryTypeAndAChangeOfType) {
    ASSERT_NE(Open(), nullptr);
    uint8_t raw[16];
    for (int i = 0; i < 16; ++i)
        raw[i] = static_cast<uint8_t>(200 + i);
    CValue zero(int32_t{0}), narrow, binary, wide(u"w");
    ASSERT_EQ(narrow.SetString("eight bit", VALUE_TEXT_OWN_LENGTH), DB_OK);
    binary.SetBinary16(raw);
    ASSERT_EQ(attributes_.SetValue(u"zero", &zero), DB_OK);
    ASSERT_EQ(attributes_.SetValue(u"narrow", &narrow), DB_OK);
    ASSERT_EQ(attributes_.SetValue(u"binary", &binary), DB_OK);
    ASSERT_EQ(attributes_.SetValue(u"changes", &zero), DB_OK);
    ASSERT_EQ(Close(), DB_OK);

    ASSERT_NE(Open(), nullptr);
    CValue v;
    // An integer 0 stays an integer: its stored word 0 is the value itself.
    ASSERT_EQ(attributes_.GetValue(u"zero", &v), DB_OK);
    EXPECT_EQ(v.GetType(), VALUE_INT32);
    EXPECT_EQ(v.GetInt32(), 0);
    ASSERT_EQ(attributes_.GetValue(u"narrow", &v), DB_OK);
    EXPECT_STREQ(v.GetString(), "eight bit");
    ASSERT_EQ(attributes_.GetValue(u"binary", &v), DB_OK);
    EXPECT_EQ(memcmp(v.GetBinary16(), raw, 16), 0);

    // The type field follows the value, so the word is never read as another type.
    ASSERT_EQ(attributes_.SetValue(u"changes", &wide), DB_OK);
    ASSERT_EQ(attributes_.GetCount(), 4);
    const uint32_t block = attributes_.ItemAt(3)->GetBlockAddress();
    const uint32_t wideBlock = attributes_.ItemAt(3)->GetStoredWord();
    ASSERT_EQ(Close(), DB_OK);
    Bytes f = ReadBytes(kFile);
    EXPECT_EQ(Get16(f, block + 38), VALUE_WSTRING);
    EXPECT_EQ(Get32(f, block + 40), wideBlock);
    ASSERT_NE(Open(), nullptr);
    EXPECT_EQ(WideValue(u"changes"), u"w");
    CValue back(int32_t{77});
    ASSERT_EQ(attributes_.SetValue(u"changes", &back), DB_OK);
    ASSERT_EQ(Close(), DB_OK);
    f = ReadBytes(kFile);
    EXPECT_EQ(Get16(f, block + 38), VALUE_INT32);
    EXPECT_EQ(Get32(f, block + 40), 77u);
    // The wide string's block, the last one, went back to the heap.
    const Trailer trailer = ParseTrailer(f);
    ASSERT_TRUE(trailer.valid);
    EXPECT_EQ(trailer.end, wideBlock);
    ASSERT_NE(Open(), nullptr);
    ASSERT_EQ(attributes_.GetValue(u"changes", &v), DB_OK);
    EXPECT_EQ(v.GetType(), VALUE_INT32);
    EXPECT_EQ(v.GetInt32(), 77);
}

TEST_F(Attributes, NamesAreExactAndCutTo34) {
    ASSERT_NE(Open(), nullptr);
    CValue one(int32_t{1}), two(int32_t{2});
    ASSERT_EQ(attributes_.SetValue(u"Name", &one), DB_OK);
    ASSERT_EQ(attributes_.SetValue(u"name", &two), DB_OK);
    EXPECT_EQ(attributes_.GetCount(), 2);

    const std::u16string longName = u"abcdefghijklmnopqrstuvwxyz0123456789XYZ"; // 39
    ASSERT_EQ(attributes_.SetValue(longName.c_str(), &one), DB_OK);
    ASSERT_EQ(attributes_.SetValue(longName.c_str(), &two), DB_OK);
    EXPECT_EQ(attributes_.GetCount(), 4) << "the long name never matches its stored form";
    CValue v;
    EXPECT_EQ(attributes_.GetValue(longName.c_str(), &v), DBE_NOT_FOUND);
    EXPECT_EQ(attributes_.Remove(longName.c_str()), DBE_NOT_FOUND);
    ASSERT_EQ(Close(), DB_OK);

    ASSERT_NE(Open(), nullptr);
    ASSERT_EQ(attributes_.GetCount(), 4);
    EXPECT_EQ(std::u16string(attributes_.GetName(2)), longName.substr(0, 34));
    ASSERT_EQ(attributes_.GetValue(longName.substr(0, 34).c_str(), &v), DB_OK);
    EXPECT_EQ(v.GetInt32(), 1);
}

TEST_F(Attributes, EmptyAndBlobValuesAreRefusedAndWriteNothing) {
    const Bytes before = ReadBytes(kFile);
    ASSERT_NE(Open(), nullptr);
    CValue empty, blob;
    blob.SetBlobAddress(408);
    EXPECT_EQ(attributes_.SetValue(u"e", &empty), DBE_UNSUPPORTED);
    EXPECT_EQ(attributes_.SetValue(u"b", &blob), DBE_UNSUPPORTED);
    EXPECT_EQ(attributes_.GetCount(), 0);
    CValue kept(int32_t{3});
    ASSERT_EQ(attributes_.SetValue(u"kept", &kept), DB_OK);
    EXPECT_EQ(attributes_.SetValue(u"kept", &empty), DBE_UNSUPPORTED);
    ASSERT_EQ(attributes_.GetValue(u"kept", &kept), DB_OK);
    EXPECT_EQ(kept.GetInt32(), 3);
    ASSERT_EQ(attributes_.Remove(u"kept"), DB_OK);
    ASSERT_EQ(Close(), DB_OK);
    EXPECT_EQ(ReadBytes(kFile), before);
}

TEST_F(Attributes, NullArgumentsAreRefused) {
    ASSERT_NE(Open(), nullptr);
    CValue v(int32_t{1});
    ASSERT_EQ(attributes_.SetValue(u"a", &v), DB_OK);
    EXPECT_EQ(attributes_.GetValue(nullptr, &v), DBE_INVALID_ARGUMENT);
    EXPECT_EQ(attributes_.GetValue(u"a", nullptr), DBE_INVALID_ARGUMENT);
    EXPECT_EQ(attributes_.GetValueByIndex(0, nullptr), DBE_INVALID_ARGUMENT);
    EXPECT_EQ(attributes_.SetValue(nullptr, &v), DBE_INVALID_ARGUMENT);
    EXPECT_EQ(attributes_.SetValue(u"a", nullptr), DBE_INVALID_ARGUMENT);
    EXPECT_EQ(attributes_.SetValue(u"b", nullptr), DBE_INVALID_ARGUMENT);
    EXPECT_EQ(attributes_.Remove(nullptr), DBE_INVALID_ARGUMENT);
    EXPECT_EQ(attributes_.GetCount(), 1);
}

// Reading the root fails once: the collection must read the list again rather than take it
// as empty and write the new attribute over the root.
TEST_F(Attributes, FailedRootReadLeavesTheCollectionNotLoaded) {
    ASSERT_NE(Open(), nullptr);
    CValue one(int32_t{1}), two(int32_t{2}), three(int32_t{3});
    ASSERT_EQ(attributes_.SetValue(u"one", &one), DB_OK);
    ASSERT_EQ(attributes_.SetValue(u"two", &two), DB_OK);
    ASSERT_EQ(Close(), DB_OK);

    ASSERT_NE(Open(&faulty_), nullptr);
    plan_.FailReads(92, 96, 1);
    EXPECT_EQ(attributes_.GetCount(), 0);
    EXPECT_FALSE(attributes_.IsLoaded());
    ASSERT_EQ(attributes_.SetValue(u"three", &three), DB_OK);
    EXPECT_EQ(attributes_.GetCount(), 3);
    ASSERT_EQ(Close(), DB_OK);

    ASSERT_NE(Open(), nullptr);
    ASSERT_EQ(attributes_.GetCount(), 3);
    EXPECT_EQ(std::u16string(attributes_.GetName(0)), u"one");
    EXPECT_EQ(std::u16string(attributes_.GetName(1)), u"two");
    EXPECT_EQ(std::u16string(attributes_.GetName(2)), u"three");
}

// A list that breaks off is not extended or unlinked.
TEST_F(Attributes, PartlyReadListIsNotChanged) {
    ASSERT_NE(Open(), nullptr);
    CValue one(int32_t{1}), two(int32_t{2});
    ASSERT_EQ(attributes_.SetValue(u"one", &one), DB_OK);
    ASSERT_EQ(attributes_.SetValue(u"two", &two), DB_OK);
    ASSERT_EQ(Close(), DB_OK);
    Bytes f = ReadBytes(kFile);
    const uint32_t second = Get32(f, Get32(f, 92));
    Put32(&f, second, 0x00FFFF00u);
    WriteBytes(kFile, f);

    ASSERT_NE(Open(), nullptr);
    EXPECT_EQ(attributes_.GetCount(), 0);
    CValue three(int32_t{3});
    EXPECT_NE(attributes_.SetValue(u"three", &three), DB_OK);
    EXPECT_NE(attributes_.Remove(u"two"), DB_OK);
    EXPECT_EQ(attributes_.GetName(0), nullptr);
    ASSERT_EQ(Close(), DB_OK);
    EXPECT_EQ(ReadBytes(kFile), f);
}

TEST_F(Attributes, CyclicListEndsWithAFailure) {
    ASSERT_NE(Open(), nullptr);
    CValue one(int32_t{1}), two(int32_t{2});
    ASSERT_EQ(attributes_.SetValue(u"one", &one), DB_OK);
    ASSERT_EQ(attributes_.SetValue(u"two", &two), DB_OK);
    ASSERT_EQ(Close(), DB_OK);
    Bytes f = ReadBytes(kFile);
    const uint32_t first = Get32(f, 92);
    Put32(&f, Get32(f, first), first); // two -> one -> two ...
    WriteBytes(kFile, f);

    ASSERT_NE(Open(), nullptr);
    EXPECT_EQ(attributes_.GetCount(), 0);
    CValue v;
    EXPECT_EQ(attributes_.GetValue(u"one", &v), DBE_LIMIT_EXCEEDED);
}

// The new word cannot be written: the new value block goes back and the file is as it was.
TEST_F(Attributes, FailedWordWriteFreesTheNewValueBlock) {
    ASSERT_NE(Open(), nullptr);
    CValue first(u"abc");
    ASSERT_EQ(attributes_.SetValue(u"a", &first), DB_OK);
    ASSERT_EQ(Close(), DB_OK);
    const Bytes before = ReadBytes(kFile);
    const uint32_t block = Get32(before, 92);

    ASSERT_NE(Open(&faulty_), nullptr);
    plan_.FailWrites(block + 40, block + 44);
    CValue second(u"a much longer replacement");
    EXPECT_EQ(attributes_.SetValue(u"a", &second), plan_.writeError);
    EXPECT_EQ(WideValue(u"a"), u"abc");
    plan_.FailWrites(0, 0);
    ASSERT_EQ(Close(), DB_OK);
    EXPECT_EQ(ReadBytes(kFile), before);
}

// A new attribute whose block or link cannot be written leaves the file as it was.
TEST_F(Attributes, FailedAddLeavesTheFileUnchanged) {
    const Bytes before = ReadBytes(kFile);
    struct Case {
        uint32_t from, to;
    } cases[] = {
        {408, 410}, // the value block's count
        {420, 424}, // the attribute block's name
        {456, 460}, // the attribute block's value word
        {92, 96},   // the root
    };
    for (const Case& c : cases) {
        ASSERT_NE(Open(&faulty_), nullptr);
        plan_.FailWrites(c.from, c.to);
        CValue v(u"abc");
        EXPECT_EQ(attributes_.SetValue(u"new", &v), plan_.writeError) << c.from;
        EXPECT_EQ(attributes_.GetCount(), 0) << c.from;
        plan_.FailWrites(0, 0);
        ASSERT_EQ(Close(), DB_OK);
        EXPECT_EQ(ReadBytes(kFile), before) << c.from;
    }
}

} // namespace
