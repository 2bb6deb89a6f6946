// The fault hook shared by both back ends, and the tick count for the layers above.
#include "os.h"
#include "quarnel/platform.h"

uint32_t QuarnelTickCount() {
    return qos::TickCount();
}

namespace qos {
namespace {

FaultHook g_hook = nullptr;
void* g_context = nullptr;

} // namespace

void SetFaultHook(FaultHook hook, void* context) {
    g_hook = hook;
    g_context = context;
}

uint32_t InjectedFault(Op op) {
    return g_hook ? g_hook(op, g_context) : 0;
}

} // namespace qos
