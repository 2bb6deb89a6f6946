// A seam for tests at the stream manager, as the operating-system layer's fault hook is one
// at the file layer: while a seam is set, every manager that CreateStreamManager makes is
// given to wrap, and what wrap answers (the manager itself, or an object that forwards to
// it) is handed out instead; ReleaseStreamManager gives what it is handed to unwrap, which
// ends any wrapper and answers the manager that was made. Set and remove a seam only while
// no manager made under another seam is alive. Not thread-safe.
#ifndef QUARNEL_MANAGER_SEAM_H
#define QUARNEL_MANAGER_SEAM_H

#include "quarnel/storage.h"

struct StreamManagerSeam {
    IStreamManager* (*wrap)(IStreamManager* made, void* context);
    IStreamManager* (*unwrap)(IStreamManager* handedOut, void* context);
    void* context;
};

// Sets the seam (copied); null removes it.
void SetStreamManagerSeam(const StreamManagerSeam* seam);

#endif // QUARNEL_MANAGER_SEAM_H
