#pragma once

class QWidget;

// The device manager window over the system's devices: the transport layer's report of each kind, and
// its device notices, which refresh the window while it is visible. Bound to "DevMan" by the program,
// the one place that reaches the transport layer; main thread only.
QWidget *NewDeviceWindow(QWidget *owner);
