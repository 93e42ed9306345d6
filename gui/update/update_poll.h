#pragma once
// Running the update check without ever blocking the interface: the check runs
// on a background thread and its result is collected by a 200 ms poll on the
// interface thread.
#include <QObject>
#include <functional>

#include "update/update_check.h"

namespace elvarin {

inline constexpr int UPDATE_POLL_MS = 200;

// Starts check_for_update(APP_VERSION) on a background thread and returns at
// once; `on_result` is called once, on the interface thread, with the result.
// The poll belongs to `context` (the application when null): when that object
// is destroyed first (the main window closed), polling ends silently and the
// result is dropped. An exception from `on_result` is swallowed.
void run_update_check(std::function<void(const UpdateResult&)> on_result, QObject* context = nullptr);

// How many checks this process has started, for tests that must know that
// none was.
int update_checks_started();

}  // namespace elvarin
