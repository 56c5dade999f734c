#include "document/ThermalBridge.h"

#include "platform/thalix/CxImage.h"

// Every body below stands for a library call that is not in CxImage yet;
// each becomes a plain forward to the member of the same name.
namespace thermal {

bool IsThermalImage(const CxImage&) {
    return false;
}
bool IsFormatSIT(const CxImage&) {
    return false;
}
bool IsFormatSAT(const CxImage&) {
    return false;
}
bool IsFormatFLR(const CxImage&) {
    return false;
}
bool IsWithFFF_DATA(const CxImage&) {
    return false;
}
bool IsWithNEC_DATA(const CxImage&) {
    return false;
}
bool IsMosaic(const CxImage&) {
    return false;
}
bool IsDOFile(const CxImage&) {
    return false;
}
bool IsMIRFile(const CxImage&) {
    return false;
}

bool LoadZYK(CxImage&, const std::string&) {
    return false;
}
bool SaveZYK(CxImage& image, const std::string&) {
    return image.Fail("analysis files cannot be written yet");
}
void FreeROI(CxImage&) {}
void ReCalcROI(CxImage&) {}

void RefreshLayerCMap(CxImage&) {}
bool IsWithBackGround(const CxImage&) {
    return false;
}
bool SetExtMixFile(CxImage&, const std::string&) {
    return false;
}
bool AddMixFile(CxImage&, const std::string&) {
    return false;
}
void SetMixDisplayOn(CxImage&, bool) {}
bool IsWithMixBase(const CxImage&) {
    return false;
}
bool GetImgMixBase(const CxImage&, CxImage&) {
    return false;
}
bool GetVisible(CxImage&, const std::string&, CxImage&) {
    return false;
}

void SetThermalUnit(CxImage&, int) {}
void CheckRecalcEmiss(CxImage&) {}
bool MakeThermalGain(CxImage&, int, bool) {
    return false;
}
void SetThermalPalette(CxImage&) {}
void SetDateTime(CxImage&) {}

void SaveMOSAIC_DATA(const CxImage&, Mosaic&) {}
void RestoreMOSAIC_DATA(CxImage&, const Mosaic&) {}
void SetMosaicValid(CxImage&, bool) {}
void SetValid(Mosaic&, bool) {}
bool CheckIsValid(const Mosaic&) {
    return false;
}

std::string GetLegacyVisible(const std::string&) {
    return {};
}
std::string GetFLIR_VisibleWOExt(const std::string&) {
    return {};
}
std::string GetFLIR2_VisibleWOExt(const std::string&) {
    return {};
}

} // namespace thermal
