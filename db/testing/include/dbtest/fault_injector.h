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
    kWindowRead,     // Read, GetByte, GetPointer of a read window
    kWindowSeek,     // Seek of any window
    kWindowWrite,    // Write, PutByte, GetPointer, Flush of a write window
    kAny,            // a plan on every kind of call
};
const char* ManagerOpName(ManagerOp op);

class FaultInjector {
public:
    FaultInjector();  // sets the seam
    ~FaultInjector(); // removes it; every wrapped manager must be released before
    FaultInjector(const FaultInjector&) = delete;
    FaultInjector& operator=(const FaultInjector&) = delete;

    // Fails call n (1 for the first) of kind op from now on, counting only that kind (every
    // kind for kAny), with error; once, or that call and every later one. n 0: none.
    void FailNth(uint32_t n, bool fromThenOn, ManagerOp op = ManagerOp::kAny,
                 DBRESULT error = 112);
    // No plan; counts start again.
    void Reset();

    uint32_t Calls() const { return calls_; }
    uint32_t Failures() const { return failures_; }
    // The kind of the first call that failed, and its number, for messages.
    std::string FirstFailure() const;

    // For the wrappers: counts a call and answers its injected failure, or 0.
    DBRESULT Check(ManagerOp op);

private:
    ManagerOp op_ = ManagerOp::kAny;
    uint32_t nth_ = 0;
    bool fromThenOn_ = false;
    DBRESULT error_ = 112;
    uint32_t calls_ = 0;
    uint32_t failures_ = 0;
    ManagerOp firstOp_ = ManagerOp::kAny;
    uint32_t firstCall_ = 0;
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
