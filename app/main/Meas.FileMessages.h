#pragma once

struct TFileMessage;

// A message of the measurement document about a file it opened, shown as a file message of the dialog
// facade: the name in the form the message asks for, as a warning or an error. Main thread only.
void ShowFileMessage(const TFileMessage &message);
