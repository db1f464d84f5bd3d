#pragma once

// Sets what the web engine needs to run without a display and as root, before the application object
// exists (the engine reads it when that object is made): without a sandbox when the process runs as
// root, without GPU on the offscreen platform, and with shared OpenGL contexts. Switches the caller set
// in the environment stay as they are.
void PrepareHeadlessEngine();
