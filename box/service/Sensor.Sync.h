#pragma once

#include <functional>

// The hand-off between the box layer's threads and the main thread: queued calls return at once and
// run later on the main thread in the order queued; synchronised calls block the caller until the
// main thread has run them. Both need the application object's event loop (or a wait below) to run.

bool IsMainThread();
// Without an application object the work runs at once.
void QueueToMain(std::function<void()> work);
// On the main thread the work runs at once. An exception of the work is raised again in the caller.
// A main thread that waits for a monitor meanwhile runs the work ahead of calls queued before it
// (RunOnMainThread).
void RunOnMain(const std::function<void()> &work);
// Waits on the main thread until done answers true, running queued calls meanwhile; elsewhere it
// only waits.
void WaitRunningQueued(const std::function<bool()> &done);
