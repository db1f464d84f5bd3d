#pragma once

class TFormManager;

// Binds the series windows to their registered names: the options dialog "Series.Option" and the choice
// of an inspection "Inspect".
void RegisterSeriesForms(TFormManager &manager);
