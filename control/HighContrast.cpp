// High contrast: the list paints with the system's colours while it is on.
#include "ListMsgs.h"

void cListMsgs::OnSettingChange() {
    HIGHCONTRASTA contrast = {};
    contrast.cbSize = sizeof contrast;
    internal.highContrast = SystemParametersInfoA(SPI_GETHIGHCONTRAST, sizeof contrast, &contrast, 0) &&
                            (contrast.dwFlags & HCF_HIGHCONTRASTON);
}
