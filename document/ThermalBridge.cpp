/*
 * Wraps each thermal, analysis-file, mix-layer, mosaic and file-name call the document makes in a
 * free function that forwards to one library call. No state is kept here. Each result is the
 * library's own, returned unchanged. SetThermalPalette is the one wrapper that goes through the
 * application object instead of the image.
 */
#include "document/ThermalBridge.h"

#include "app/core/BaseApp.h"
#include "app/imaging/CxFileName.h"
#include "platform/thalix/CxImage.h"

// Forwards to CxImage, its Mosaic and CxFileName.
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
bool IsDOFile(const CxImage& image) {
    return image.IsDOFile();
}
bool IsMIRFile(const CxImage& image) {
    return image.IsMIRFile();
}

// Always true, so every caller takes the path that writes analysis files.
bool ZykSupported() {
    return true;
}
// Both extra flags of the library load are passed as false, and callers cannot set them.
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

void RefreshLayerCMap(CxImage& image) {
    image.RefreshLayerCMap();
}
bool IsWithBackGround(const CxImage& image) {
    return image.IsWithBackGround();
}
bool SetExtMixFile(CxImage& image, const std::string& path) {
    return image.SetExtMixFile(path);
}
bool AddMixFile(CxImage& image, const std::string& path) {
    return image.AddMixFile(path);
}
void SetMixDisplayOn(CxImage& image, bool on) {
    image.SetMixDisplayOn(on);
}
bool IsWithMixBase(const CxImage& image) {
    return image.IsWithMixBase();
}
bool GetImgMixBase(const CxImage& image, CxImage& target) {
    return image.GetImgMixBase(target);
}
bool GetVisible(CxImage& image, const std::string& documentPath, CxImage& target) {
    return image.GetVisible(documentPath, target);
}

// Every copy wrapper here calls the method on target and passes src as its argument. The order of
// the two parameters is the reverse of the library call.
bool CopyMirrorWithMix(CxImage& target, const CxImage& src) {
    return target.CopyMirrorWithMix(src);
}
bool CopyFlipWithMix(CxImage& target, const CxImage& src) {
    return target.CopyFlipWithMix(src);
}
bool CopyRotateWithMix(CxImage& target, const CxImage& src, int left) {
    return target.CopyRotateWithMix(src, left);
}
bool CopyRectWithMix(CxImage& target, const CxImage& src, const RECT& rect) {
    return target.CopyRectWithMix(src, rect);
}
bool MirrorThermal(CxImage& target, const CxImage& src) {
    return target.MirrorThermal(src);
}
bool MixThermalOmogOver(CxImage& target, const CxImage& src, const RECT& rect, int cell) {
    return target.MixThermalOmogOver(src, rect, cell);
}
void CopyROI(CxImage& target, const CxImage& src) {
    target.CopyROI(src);
}
bool MirrorROI(CxImage& image, int index) {
    return image.MirrorROI(index);
}
void SetTypeFile(CxImage& image, int kind) {
    image.SetTypeFile(kind);
}
void SetZero_ORX(CxImage& image) {
    image.SetZero_ORX();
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
// The palette is applied by the application object, which takes the image by address.
void SetThermalPalette(CxImage& image) {
    theApp.SetThermalPalette(&image);
}
void SetDateTime(CxImage& image) {
    image.SetDateTime();
}

// The mosaic record is passed to the library by address. copy receives the image's data, and
// RestoreMOSAIC_DATA writes it back.
void SaveMOSAIC_DATA(const CxImage& image, Mosaic& copy) {
    image.SaveMOSAIC_DATA(&copy);
}
void RestoreMOSAIC_DATA(CxImage& image, const Mosaic& copy) {
    image.RestoreMOSAIC_DATA(&copy);
}
// Sets the flag on the record the image holds itself. SetValid below acts on a separate Mosaic
// object.
void SetMosaicValid(CxImage& image, bool valid) {
    image.GetMOSAICData()->SetValid(valid);
}
void SetValid(Mosaic& mosaic, bool valid) {
    mosaic.SetValid(valid);
}
bool CheckIsValid(Mosaic& mosaic) {
    return mosaic.CheckIsValid();
}

// A temporary CxFileName is built from the path for each of these calls, and only the resulting
// string is kept.
std::string GetLegacyVisible(const std::string& eirPath) {
    return CxFileName(eirPath).GetLegacyVisible();
}
std::string GetFLIR_VisibleWOExt(const std::string& path) {
    return CxFileName(path).GetFLIR_VisibleWOExt();
}
std::string GetFLIR2_VisibleWOExt(const std::string& path) {
    return CxFileName(path).GetFLIR2_VisibleWOExt();
}

} // namespace thermal
