#pragma once

#include "app/paint/Paint.h"

// The frame every protocol and report shares: title, applied standard, page number, the property block
// with the tester's address lines and logo, the remarks and signature boxes and the footer. The block
// in the middle is the descendant's (PaintResult). On a continuous sheet the boxes at the foot move
// down by the page offset.
class TPaintStandard : public TPainter
{
public:
    using TPainter::TPainter;

protected:
    void PaintHeader() override;
    virtual void PaintResult() = 0;
    virtual void PaintLaw();
    // The extra length of the continuous sheet, 0 on paged output.
    int PageOffsetUnits() const { return Paging() ? 0 : FPageOffs; }

private:
    void PaintProperties();
    void PaintAddress();
};
