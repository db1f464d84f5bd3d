#pragma once

class TPropList;

// The certificate window as the calibration window fills and reads it. The program registers the window
// that makes the certificate under the form look "Certif"; the calibration window fills its data, shows
// it and reads back whether the certificate was issued. Main thread only.
class ICertificateForm
{
public:
    virtual ~ICertificateForm() = default;

    // The data the certificate is made from; filled before the window is shown.
    virtual TPropList &CertificateData() = 0;
    // The certificate was printed or saved.
    virtual bool CertificatePublished() const = 0;
};
