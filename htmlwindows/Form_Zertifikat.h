#pragma once

#include "boxwindows/Calib.CertificateForm.h"
#include "htmlwindows/Form_HTML.h"

class TOptions;

// The calibration certificate ("Kalibrierzertifikat", the form look "Certif"): the document window made
// from the calibration window's data. It starts with the template stored in the options or, without one,
// the examples' certificate template of the user interface's language; a template the user opens is
// stored in the options. The options outlive the window. Main thread only.
class TFormZertifikat : public TFormHTML, public ICertificateForm
{
    Q_OBJECT

public:
    TFormZertifikat(QWidget *owner, TOptions &options);

    TPropList &CertificateData() override;
    bool CertificatePublished() const override;

protected:
    void TemplateChanged() override;

private:
    TOptions &FOptions;
};
