#pragma once

// The program-wide switches of the action recorder, which lies above this layer but is told of, and
// tells, what happens below it. Main thread only.

// Set while the recorder records; the lists whose contents a recording may save offer their save action
// only then.
inline bool RecorderRunning = false;

// A window sets it before it fills or clears its own controls, so that the recorder takes those changes
// for no user's; the recorder clears it on the application's next idle turn.
inline bool RecorderIgnoreChanges = false;
