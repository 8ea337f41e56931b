#pragma once
// The printout of an employment certificate: the certificate laid out as the
// items of the 2024 model with the model's wording, then a separate section
// of what the employer must still complete or check (not part of the
// certificate). It only formats.

#include "base/uPrintDocument.h"
#include "documents/uEmploymentCertificate.h"

struct TEmploymentCertificatePrint {
    static TPrintDocument Document(const TEmploymentCertificate& certificate);
};
