// One fault injector for the database tests, at the stream-manager seam: while it lives,
// every stream manager that the library makes is wrapped, and so is every window those
// managers hand out. Each call of a manager operation or a window operation counts; a plan
// fails the n-th call (of any kind, or of one kind), once or from then on.
#ifndef DBTEST_FAULT_INJECTOR_H
#define DBTEST_FAULT_INJECTOR_H

#include <stdint.h>

#include <filesystem>
#include <functional>
#include <string>

#include "dbtest/bytes.h"
#include "quarnel/storage.h"

namespace dbtest {

enum class ManagerOp {
    kOpenForRead,
    kOpenForWrite,
    kClose,
    kDeleteFile,
    kCreateStream,
    kCreateCRCStream,
    kOpenRead,
    kFreeBlock,
    kOpenWrite,
    kReadU16,
    kReadU32,
    kReadBytes,
    kWriteU16,
    kWriteU32,
    kWriteBytes,
    kGetMemoryManager,
    kWindowRead,  // Read, GetByte, GetPointer of a read window
    kWindowSeek,  // Seek of any window
    kWindowWrite, // Write, PutByte, GetPointer, Flush of a write window
    kAny,         // a plan on every kind of call
};
const char* ManagerOpName(ManagerOp op);

class FaultInjector {
public:
    // With seam set, every manager the library makes is wrapped while the injector lives
    // (every wrapped manager must be released before it ends); without, only managers
    // wrapped by hand (FaultingManager) ask it.
    explicit FaultInjector(bool seam = true);
    ~FaultInjector();
    FaultInjector(const FaultInjector&) = delete;
    FaultInjector& operator=(const FaultInjector&) = delete;

    // Fails call n (1 for the first) of kind op from now on, counting only that kind (every
    // kind for kAny), with error; once, or that call and every later one. n 0: none.
    void FailNth(uint32_t n, bool fromThenOn, ManagerOp op = ManagerOp::kAny, DBRESULT error = 112);
    // No plan; counts start again.
    void Reset();
    // Asked before each call (after the plan) with the call's kind and its address (0 for
    // calls without one); a non-zero answer fails the call.
    void SetHook(std::function<DBRESULT(ManagerOp op, uint32_t address)> hook) {
        hook_ = std::move(hook);
    }

    uint32_t Calls() const { return calls_; }
    // Calls of one kind since the last Reset, failed ones included.
    uint32_t Count(ManagerOp op) const { return counts_[static_cast<int>(op)]; }
    uint32_t Failures() const { return failures_; }
    // The kind of the first call that failed, and its number, for messages.
    std::string FirstFailure() const;

    // For the wrappers: counts a call and answers its injected failure, or 0.
    DBRESULT Check(ManagerOp op, uint32_t address = 0);

private:
    bool seam_;
    std::function<DBRESULT(ManagerOp, uint32_t)> hook_;
    uint32_t counts_[static_cast<int>(ManagerOp::kAny) + 1] = {};
    ManagerOp op_ = ManagerOp::kAny;
    uint32_t nth_ = 0;
    bool fromThenOn_ = false;
    DBRESULT error_ = 112;
    uint32_t calls_ = 0;
    uint32_t failures_ = 0;
    ManagerOp firstOp_ = ManagerOp::kAny;
    uint32_t firstCall_ = 0;
};

// A stream manager that forwards to inner, asking the injector before each call, and wraps
// the windows it hands out. Made by the seam, or by hand around a manager of a test.
class FaultingManager final : public IStreamManager {
public:
    FaultingManager(IStreamManager* inner, FaultInjector* injector)
        : inner_(inner), injector_(injector) {}
    virtual ~FaultingManager() = default;
    IStreamManager* Inner() const { return inner_; }

    DBRESULT OpenForRead() override;
    DBRESULT OpenForWrite() override;
    DBRESULT SetFlags(uint32_t flags) override;
    DBRESULT Close() override;
    DBRESULT DeleteFile() override;
    DBRESULT GetStorage(IDBStorage** storage, const char16_t** name) override;
    DBRESULT CreateStream(uint32_t size, uint32_t* address, IWriteStream** stream) override;
    DBRESULT CreateCRCStream(uint32_t size, uint32_t* address, IWriteStream** stream) override;
    DBRESULT OpenRead(uint32_t address, uint32_t length, IReadStream** stream) override;
    DBRESULT FreeBlock(uint32_t address, uint32_t size) override;
    DBRESULT OpenWrite(uint32_t address, uint32_t length, IWriteStream** stream) override;
    DBRESULT ReadU16(uint32_t address, uint16_t* value) override;
    DBRESULT ReadU32(uint32_t address, uint32_t* value) override;
    DBRESULT ReadBytes(uint32_t address, uint32_t count, void* buffer) override;
    DBRESULT WriteU16(uint32_t address, uint16_t value) override;
    DBRESULT WriteU32(uint32_t address, uint32_t value) override;
    DBRESULT WriteBytes(uint32_t address, uint32_t count, const void* buffer) override;
    DBRESULT GetMemoryManager(IMemoryManager** out) override;

private:
    DBRESULT Wrap(DBRESULT r, IWriteStream** stream);

    IStreamManager* inner_;
    FaultInjector* injector_;
};

// What a fault sweep runs and checks.
struct FaultSweep {
    // Puts the files in place before each run.
    std::function<void()> prepare;
    // The operation; returns its result (the first failure of what it calls).
    std::function<DBRESULT()> body;
    // The file the body changes. Missing before a run and after a failed one counts as
    // unchanged.
    std::filesystem::path file;
    // True when the file holds the complete result of the body.
    std::function<bool(const Bytes& file)> complete;
    // True when the file holds what it held before the run (by default: the same bytes).
    // A failed change may leave space it took neither used nor free; it may not leave
    // anything else behind.
    std::function<bool(const Bytes& before, const Bytes& after)> unchanged;
    // Each failing call fails once, or from then on.
    bool fromThenOn = false;
    // Only calls of this kind are failed.
    ManagerOp op = ManagerOp::kAny;
};

// Runs the body with call 1, 2, 3, ... failing, until a run meets no fault (then the file
// must be complete). After each run that met its fault: the body reported a failure (or
// the change is complete: a failure it does not depend on), the file is either unchanged or
// complete (failing once; failing from then on, nothing written can be taken back), and a
// file that exists passes the trailer check and has no two blocks or free entries
// overlapping. Faults found go to gtest; the sweep stops at the first. Returns the
// number of runs.
uint32_t SweepFaults(FaultInjector* injector, const FaultSweep& sweep);

} // namespace dbtest

#endif // DBTEST_FAULT_INJECTOR_H
