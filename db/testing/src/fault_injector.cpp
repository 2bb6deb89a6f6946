#include "dbtest/fault_injector.h"

#include <gtest/gtest.h>

#include "dbtest/file_layout.h"
#include "quarnel/manager_seam.h"

namespace dbtest {

namespace {

// A read window that counts its calls and fails them as the plan says.
class FaultyReadWindow final : public IDirectAccessReadStream {
public:
    FaultyReadWindow(IReadStream* inner, FaultInjector* injector)
        : inner_(inner), injector_(injector) {}

    DBRESULT QueryInterface(uint32_t ids, void** out) override {
        if (!out)
            return DBE_INVALID_ARGUMENT;
        void* p = nullptr;
        DBRESULT r = inner_->QueryInterface(ids, &p);
        *out = r ? nullptr : static_cast<IDirectAccessReadStream*>(this);
        return r;
    }
    DBRESULT Release() override {
        DBRESULT r = inner_->Release();
        delete this;
        return r;
    }
    uint32_t GetFlags() override { return inner_->GetFlags(); }
    DBRESULT SetFlags(uint32_t flags) override { return inner_->SetFlags(flags); }
    uint32_t GetRemaining() override { return inner_->GetRemaining(); }
    DBRESULT Read(void* buffer, uint32_t n) override {
        if (DBRESULT e = injector_->Check(ManagerOp::kWindowRead))
            return e;
        return inner_->Read(buffer, n);
    }
    int32_t GetByte() override {
        if (injector_->Check(ManagerOp::kWindowRead))
            return -1;
        return inner_->GetByte();
    }
    uint32_t GetPosition() override { return Random() ? Random()->GetPosition() : 0; }
    DBRESULT Seek(uint32_t n, uint32_t origin) override {
        if (!Random())
            return DBE_UNSUPPORTED;
        if (DBRESULT e = injector_->Check(ManagerOp::kWindowSeek))
            return e;
        return Random()->Seek(n, origin);
    }
    DBRESULT GetPointer(const uint8_t** out, uint32_t n) override {
        if (!Direct())
            return DBE_UNSUPPORTED;
        if (DBRESULT e = injector_->Check(ManagerOp::kWindowRead))
            return e;
        return Direct()->GetPointer(out, n);
    }
    DBRESULT ReleasePointer(uint32_t a, uint32_t b) override {
        return Direct() ? Direct()->ReleasePointer(a, b) : DBE_UNSUPPORTED;
    }

private:
    ~FaultyReadWindow() = default;
    IRandomAccessReadStream* Random() {
        void* p = nullptr;
        return inner_->QueryInterface(STREAM_RANDOM_READ, &p)
                   ? nullptr
                   : static_cast<IRandomAccessReadStream*>(p);
    }
    IDirectAccessReadStream* Direct() {
        void* p = nullptr;
        return inner_->QueryInterface(STREAM_DIRECT_READ, &p)
                   ? nullptr
                   : static_cast<IDirectAccessReadStream*>(p);
    }

    IReadStream* inner_;
    FaultInjector* injector_;
};

// A write window that counts its calls and fails them as the plan says.
class FaultyWriteWindow final : public IDirectAccessWriteStream {
public:
    FaultyWriteWindow(IWriteStream* inner, FaultInjector* injector)
        : inner_(inner), injector_(injector) {}

    DBRESULT QueryInterface(uint32_t ids, void** out) override {
        if (!out)
            return DBE_INVALID_ARGUMENT;
        void* p = nullptr;
        DBRESULT r = inner_->QueryInterface(ids, &p);
        *out = r ? nullptr : static_cast<IDirectAccessWriteStream*>(this);
        return r;
    }
    DBRESULT Release() override {
        DBRESULT r = inner_->Release();
        delete this;
        return r;
    }
    uint32_t GetFlags() override { return inner_->GetFlags(); }
    DBRESULT SetFlags(uint32_t flags) override { return inner_->SetFlags(flags); }
    DBRESULT Write(const void* buffer, uint32_t n) override {
        if (DBRESULT e = injector_->Check(ManagerOp::kWindowWrite))
            return e;
        return inner_->Write(buffer, n);
    }
    DBRESULT PutByte(int32_t value) override {
        if (DBRESULT e = injector_->Check(ManagerOp::kWindowWrite))
            return e;
        return inner_->PutByte(value);
    }
    uint32_t GetPosition() override { return Random() ? Random()->GetPosition() : 0; }
    DBRESULT Seek(uint32_t n, uint32_t origin) override {
        if (!Random())
            return DBE_UNSUPPORTED;
        if (DBRESULT e = injector_->Check(ManagerOp::kWindowSeek))
            return e;
        return Random()->Seek(n, origin);
    }
    DBRESULT GetPointer(uint8_t** out, uint32_t n) override {
        if (!Direct())
            return DBE_UNSUPPORTED;
        if (DBRESULT e = injector_->Check(ManagerOp::kWindowWrite))
            return e;
        return Direct()->GetPointer(out, n);
    }
    DBRESULT Flush(const void* base, uint32_t bytes) override {
        if (!Direct())
            return DBE_UNSUPPORTED;
        if (DBRESULT e = injector_->Check(ManagerOp::kWindowWrite))
            return e;
        return Direct()->Flush(base, bytes);
    }

private:
    ~FaultyWriteWindow() = default;
    IRandomAccessWriteStream* Random() {
        void* p = nullptr;
        return inner_->QueryInterface(STREAM_RANDOM_WRITE, &p)
                   ? nullptr
                   : static_cast<IRandomAccessWriteStream*>(p);
    }
    IDirectAccessWriteStream* Direct() {
        void* p = nullptr;
        return inner_->QueryInterface(STREAM_DIRECT_WRITE, &p)
                   ? nullptr
                   : static_cast<IDirectAccessWriteStream*>(p);
    }

    IWriteStream* inner_;
    FaultInjector* injector_;
};

IStreamManager* WrapManager(IStreamManager* made, void* context) {
    return new FaultingManager(made, static_cast<FaultInjector*>(context));
}

IStreamManager* UnwrapManager(IStreamManager* handedOut, void*) {
    FaultingManager* wrapper = static_cast<FaultingManager*>(handedOut);
    IStreamManager* made = wrapper->Inner();
    delete wrapper;
    return made;
}

} // namespace

DBRESULT FaultingManager::OpenForRead() {
    if (DBRESULT e = injector_->Check(ManagerOp::kOpenForRead))
        return e;
    return inner_->OpenForRead();
}
DBRESULT FaultingManager::OpenForWrite() {
    if (DBRESULT e = injector_->Check(ManagerOp::kOpenForWrite))
        return e;
    return inner_->OpenForWrite();
}
DBRESULT FaultingManager::SetFlags(uint32_t flags) {
    return inner_->SetFlags(flags);
}
DBRESULT FaultingManager::Close() {
    if (DBRESULT e = injector_->Check(ManagerOp::kClose))
        return e;
    return inner_->Close();
}
DBRESULT FaultingManager::DeleteFile() {
    if (DBRESULT e = injector_->Check(ManagerOp::kDeleteFile))
        return e;
    return inner_->DeleteFile();
}
DBRESULT FaultingManager::GetStorage(IDBStorage** storage, const char16_t** name) {
    return inner_->GetStorage(storage, name);
}
DBRESULT FaultingManager::CreateStream(uint32_t size, uint32_t* address, IWriteStream** stream) {
    if (DBRESULT e = injector_->Check(ManagerOp::kCreateStream, size))
        return e;
    return Wrap(inner_->CreateStream(size, address, stream), stream);
}
DBRESULT FaultingManager::CreateCRCStream(uint32_t size, uint32_t* address, IWriteStream** stream) {
    if (DBRESULT e = injector_->Check(ManagerOp::kCreateCRCStream, size))
        return e;
    return Wrap(inner_->CreateCRCStream(size, address, stream), stream);
}
DBRESULT FaultingManager::OpenRead(uint32_t address, uint32_t length, IReadStream** stream) {
    if (DBRESULT e = injector_->Check(ManagerOp::kOpenRead, address))
        return e;
    DBRESULT r = inner_->OpenRead(address, length, stream);
    if (r == DB_OK && stream && *stream) {
        IReadStream* wrapped = new FaultyReadWindow(*stream, injector_);
        *stream = wrapped;
    }
    return r;
}
DBRESULT FaultingManager::FreeBlock(uint32_t address, uint32_t size) {
    if (DBRESULT e = injector_->Check(ManagerOp::kFreeBlock, address))
        return e;
    return inner_->FreeBlock(address, size);
}
DBRESULT FaultingManager::OpenWrite(uint32_t address, uint32_t length, IWriteStream** stream) {
    if (DBRESULT e = injector_->Check(ManagerOp::kOpenWrite, address))
        return e;
    return Wrap(inner_->OpenWrite(address, length, stream), stream);
}
DBRESULT FaultingManager::ReadU16(uint32_t address, uint16_t* value) {
    if (DBRESULT e = injector_->Check(ManagerOp::kReadU16, address))
        return e;
    return inner_->ReadU16(address, value);
}
DBRESULT FaultingManager::ReadU32(uint32_t address, uint32_t* value) {
    if (DBRESULT e = injector_->Check(ManagerOp::kReadU32, address))
        return e;
    return inner_->ReadU32(address, value);
}
DBRESULT FaultingManager::ReadBytes(uint32_t address, uint32_t count, void* buffer) {
    if (DBRESULT e = injector_->Check(ManagerOp::kReadBytes, address))
        return e;
    return inner_->ReadBytes(address, count, buffer);
}
DBRESULT FaultingManager::WriteU16(uint32_t address, uint16_t value) {
    if (DBRESULT e = injector_->Check(ManagerOp::kWriteU16, address))
        return e;
    return inner_->WriteU16(address, value);
}
DBRESULT FaultingManager::WriteU32(uint32_t address, uint32_t value) {
    if (DBRESULT e = injector_->Check(ManagerOp::kWriteU32, address))
        return e;
    return inner_->WriteU32(address, value);
}
DBRESULT FaultingManager::WriteBytes(uint32_t address, uint32_t count, const void* buffer) {
    if (DBRESULT e = injector_->Check(ManagerOp::kWriteBytes, address))
        return e;
    return inner_->WriteBytes(address, count, buffer);
}
DBRESULT FaultingManager::GetMemoryManager(IMemoryManager** out) {
    if (DBRESULT e = injector_->Check(ManagerOp::kGetMemoryManager))
        return e;
    return inner_->GetMemoryManager(out);
}
DBRESULT FaultingManager::Wrap(DBRESULT r, IWriteStream** stream) {
    if (r == DB_OK && stream && *stream) {
        IWriteStream* wrapped = new FaultyWriteWindow(*stream, injector_);
        *stream = wrapped;
    }
    return r;
}

const char* ManagerOpName(ManagerOp op) {
    static const char* const names[] = {
        "OpenForRead",      "OpenForWrite", "Close",       "DeleteFile",   "CreateStream",
        "CreateCRCStream",  "OpenRead",     "FreeBlock",   "OpenWrite",    "ReadU16",
        "ReadU32",          "ReadBytes",    "WriteU16",    "WriteU32",     "WriteBytes",
        "GetMemoryManager", "window read",  "window seek", "window write", "any"};
    return names[static_cast<int>(op)];
}

FaultInjector::FaultInjector(bool seam) : seam_(seam) {
    if (!seam_)
        return;
    const StreamManagerSeam set = {WrapManager, UnwrapManager, this};
    SetStreamManagerSeam(&set);
}

FaultInjector::~FaultInjector() {
    if (seam_)
        SetStreamManagerSeam(nullptr);
}

void FaultInjector::FailNth(uint32_t n, bool fromThenOn, ManagerOp op, DBRESULT error) {
    Reset();
    nth_ = n;
    fromThenOn_ = fromThenOn;
    op_ = op;
    error_ = error;
}

void FaultInjector::Reset() {
    op_ = ManagerOp::kAny;
    nth_ = 0;
    fromThenOn_ = false;
    calls_ = 0;
    failures_ = 0;
    firstCall_ = 0;
    for (uint32_t& n : counts_)
        n = 0;
}

std::string FaultInjector::FirstFailure() const {
    if (!failures_)
        return "no failure";
    return std::string(ManagerOpName(firstOp_)) + " (call " + std::to_string(firstCall_) + ")";
}

DBRESULT FaultInjector::Check(ManagerOp op, uint32_t address) {
    ++counts_[static_cast<int>(op)];
    if (op_ != ManagerOp::kAny && op != op_)
        return hook_ ? hook_(op, address) : DB_OK;
    const uint32_t call = ++calls_;
    if (nth_ == 0 || call < nth_ || (call > nth_ && !fromThenOn_))
        return hook_ ? hook_(op, address) : DB_OK;
    if (failures_++ == 0) {
        firstOp_ = op;
        firstCall_ = call;
    }
    return error_;
}

uint32_t SweepFaults(FaultInjector* injector, const FaultSweep& sweep) {
    const uint32_t kMaxRuns = 20000;
    uint32_t runs = 0;
    for (uint32_t n = 1; n <= kMaxRuns; ++n) {
        injector->Reset();
        sweep.prepare();
        Bytes before;
        const bool existed = ReadFile(sweep.file, &before);
        injector->FailNth(n, sweep.fromThenOn, sweep.op);
        const DBRESULT result = sweep.body();
        const uint32_t failures = injector->Failures();
        const std::string where = injector->FirstFailure();
        injector->Reset();
        ++runs;
        Bytes after;
        const bool exists = ReadFile(sweep.file, &after);
        if (failures == 0) {
            EXPECT_EQ(result, DB_OK) << "without a fault";
            EXPECT_TRUE(exists && sweep.complete(after)) << "without a fault the file is complete";
            return runs;
        }
        SCOPED_TRACE(testing::Message()
                     << "failing " << where << (sweep.fromThenOn ? " and every later call" : ""));
        bool unchanged = existed ? exists && after == before : !exists;
        if (!unchanged && existed && exists && sweep.unchanged)
            unchanged = sweep.unchanged(before, after);
        const bool complete = !unchanged && exists && sweep.complete(after);
        bool sound = true;
        // A failure the operation does not depend on (a file to delete that is not there)
        // may go unreported when the change is complete.
        if (result == DB_OK && !complete) {
            ADD_FAILURE() << "the failure was not reported";
            sound = false;
        }
        // Failing from then on, the file layer is gone: a change of several blocks cannot be
        // taken back, and only the file's soundness is checked.
        if (!unchanged && !complete && !sweep.fromThenOn) {
            ADD_FAILURE() << "the file is neither unchanged nor complete: "
                          << (exists ? CheckBlocksAndFreeList(after) : "no file") << " ("
                          << after.size() << " bytes, " << before.size() << " before)";
            sound = false;
        }
        if (exists) {
            const TrailerCheck trailer = CheckTrailer(after, IsBigEndianFile(after));
            EXPECT_TRUE(trailer.ok) << trailer.error;
            sound = sound && trailer.ok;
            const std::string layout = CheckBlocksAndFreeList(after);
            if (trailer.ok && !layout.empty() && layout.find("neither") == std::string::npos) {
                ADD_FAILURE() << layout;
                sound = false;
            }
        }
        if (!sound)
            return runs;
    }
    ADD_FAILURE() << "the body met a fault in each of " << kMaxRuns << " runs";
    return runs;
}

} // namespace dbtest
