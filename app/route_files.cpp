#include "route_files.h"

// Route files are not written or read yet: both commands do nothing.
void SaveRouteDialog() {}

void OpenRouteDialog() {}
