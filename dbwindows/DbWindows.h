#pragma once

#include "dbwindows/Data.Login.h"

class TFormManager;

// Binds the database windows to their registered names: "Creation", "Connect", "Reply", "Login" and the
// console "Console"; the program's connection dialog completes records without provider.
void RegisterDbForms(TFormManager &manager);
