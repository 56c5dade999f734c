#pragma once

#include <functional>

// Waits on the interface thread without freezing it: a local event loop runs
// until ended() gives true, asked every pollMs. Windows keep repainting and
// timers run; mouse, wheel and key input is dropped (not kept for later),
// except in a modal box opened meanwhile, so a box that answers a close
// request can still be dismissed.
void RunLocalWait(const std::function<bool()>& ended, int pollMs = 40);

// ShellExeWait waits this way while the returned guard lives.
class LocalChildWait {
public:
    LocalChildWait();
    ~LocalChildWait();
    LocalChildWait(const LocalChildWait&) = delete;
    LocalChildWait& operator=(const LocalChildWait&) = delete;
};
