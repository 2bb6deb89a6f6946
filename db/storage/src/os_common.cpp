// The fault hook shared by both back ends.
#include "os.h"

namespace qos {
namespace {

FaultHook g_hook = nullptr;
void* g_context = nullptr;

}  // namespace

void SetFaultHook(FaultHook hook, void* context) {
  g_hook = hook;
  g_context = context;
}

uint32_t InjectedFault(Op op) { return g_hook ? g_hook(op, g_context) : 0; }

}  // namespace qos
