#include "document/ThermalBridge.h"

#include "app/core/BaseApp.h"
#include "platform/thalix/CxImage.h"

// Forwards to CxImage. The bodies that answer "nothing" stand for members the
// library does not have yet (analysis file, ROIs, mosaic, mix layer, file-name
// rules); each becomes a plain forward to the member of the same name.
namespace thermal {

bool IsThermalImage(const CxImage& image) {
    return image.IsThermalImage();
}
bool IsFormatSIT(const CxImage& image) {
    return image.IsFormatSIT();
}
bool IsFormatSAT(const CxImage& image) {
    return image.IsFormatSAT();
}
bool IsFormatFLR(const CxImage& image) {
    return image.IsFormatFLR();
}
bool IsWithFFF_DATA(const CxImage& image) {
    return image.IsWithFFF_DATA();
}
bool IsWithNEC_DATA(const CxImage& image) {
    return image.IsWithNEC_DATA();
}
bool IsMosaic(const CxImage& image) {
    return image.IsMosaic();
}
bool IsDOFile(const CxImage&) {
    return false;
}
bool IsMIRFile(const CxImage&) {
    return false;
}

bool ZykSupported() {
    return true;
}
bool LoadZYK(CxImage& image, const std::string& path) {
    return image.LoadZYK(path, false, false);
}
bool SaveZYK(CxImage& image, const std::string& path) {
    return image.SaveZYK(path);
}
void FreeROI(CxImage& image) {
    image.FreeROI();
}
void ReCalcROI(CxImage& image) {
    image.ReCalcROI();
}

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

void SetThermalUnit(CxImage& image, int unit) {
    image.SetThermalUnit(unit);
}
void CheckRecalcEmiss(CxImage& image) {
    image.CheckRecalcEmiss();
}
bool MakeThermalGain(CxImage& image, int mode, bool keep) {
    return image.MakeThermalGain(mode, keep);
}
void SetThermalPalette(CxImage& image) {
    theApp.SetThermalPalette(&image);
}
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
