#pragma once

class QWebEnginePage;

// The engine starts a renderer process for each new page unless told otherwise, and a window's first
// page then waits for that start (hundreds of milliseconds, seconds on a busy machine). The browser
// controls of the HTML windows share one renderer instead, kept running from the first control to the
// end of the application, so that only the first window pays the start.

// Adds the engine switch that makes every page of the process share one renderer process to the
// switches in QTWEBENGINE_CHROMIUM_FLAGS (a renderer limit the caller set stays). The engine reads the
// switches when it starts, with the first page of the process: later calls change nothing for it.
void PrepareSharedRenderer();

// Prepares the shared renderer as above and makes a page without a window that holds an empty document
// until the application ends: its renderer is the one that later pages join, also after the last
// window closed. Made on the first call, and anew on the first call after its renderer ended. Main
// thread, with the application object made.
void KeepSharedRenderer();

// Ends the renderer of the page, which stopped answering (a script that never ends): shared, it would
// hold every later page of the process too. Returns once the engine knows it ended; the next page gets a
// new renderer. Main thread.
void EndRenderer(QWebEnginePage &page);
