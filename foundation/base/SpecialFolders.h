#pragma once

#include <QString>

// The folders the program keeps its files in, mapped to their Linux places:
// - sfProgramFolder: the folder of the running executable;
// - sfUserAppData: the user's data folder ($XDG_DATA_HOME, else ~/.local/share);
// - sfCommonAppData: the data folder shared by every user of the machine: $MORVELLANT_COMMON_DATA
//   when set (tests use it), else /var/lib.
enum TSpecialFolder
{
    sfProgramFolder,
    sfUserAppData,
    sfCommonAppData,
};

// The environment variable that moves the common data folder.
inline constexpr char CommonDataVariable[] = "MORVELLANT_COMMON_DATA";

// The folder without a trailing "/"; with create, a missing folder is created. Answers false with
// an empty path when the folder is unknown or cannot be created.
bool GetSpecialFolder(TSpecialFolder folder, bool create, QString &path);

// The program's own folder in a special folder, "<folder>/Quarnetix/Morvellant/"; the special folder is
// created when missing. One that cannot be created keeps its place, so that whoever writes there next
// reports the folder by its name, instead of the files landing in "/Quarnetix/Morvellant/".
QString ProgramDataFolder(TSpecialFolder folder);

// The program's folder for the data every user shares: ProgramDataFolder(sfCommonAppData) where this
// process may write it or create it, else the user's own (ProgramDataFolder(sfUserAppData)), so that a
// user who is not root keeps his error report, connections and file databases where he can.
QString SharedProgramDataFolder();
