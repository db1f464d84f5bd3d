#pragma once

class TFormManager;

// Binds the series windows to their registered names: the express series "Series.Expr" (also under
// "Series.Data", the name both start), the options dialog "Series.Option" and the choice of an
// inspection "Inspect".
void RegisterSeriesForms(TFormManager &manager);
