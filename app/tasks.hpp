// The two threads of control: the main (UI) thread and one background pool.
// The platform layer (shell/) defines these; core code only declares what it needs.
#pragma once

#include <functional>

namespace orvane {

using Task = std::function<void()>;

// Runs `task` on the main thread's event loop, soon; safe to call from any thread.
void post_to_main(Task task);

// Runs `task` on the shared background pool; safe to call from any thread.
void spawn(Task task);

bool on_main_thread();

}  // namespace orvane
