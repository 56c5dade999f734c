#pragma once

#include "app/imaging/ImagingTypes.h"

#include <string>

class CxImage;
class Mosaic;

// The thermal, analysis-file, mosaic and mix-layer calls the document makes
// on the imaging library, in one place.
namespace thermal {

bool IsThermalImage(const CxImage& image);
bool IsFormatSIT(const CxImage& image);
bool IsFormatSAT(const CxImage& image);
bool IsFormatFLR(const CxImage& image);
bool IsWithFFF_DATA(const CxImage& image);
bool IsWithNEC_DATA(const CxImage& image);
bool IsMosaic(const CxImage& image);
bool IsDOFile(const CxImage& image);
bool IsMIRFile(const CxImage& image);

// False while the library cannot write analysis files: closing then keeps
// the file on disk as it is instead of reporting a failure for every image.
bool ZykSupported();
// The analysis sidecar that belongs to path.
bool LoadZYK(CxImage& image, const std::string& path);
bool SaveZYK(CxImage& image, const std::string& path);
void FreeROI(CxImage& image);
void ReCalcROI(CxImage& image);

void RefreshLayerCMap(CxImage& image);
bool IsWithBackGround(const CxImage& image);
bool SetExtMixFile(CxImage& image, const std::string& path);
bool AddMixFile(CxImage& image, const std::string& path);
void SetMixDisplayOn(CxImage& image, bool on);
bool IsWithMixBase(const CxImage& image);
bool GetImgMixBase(const CxImage& image, CxImage& target);
bool GetVisible(CxImage& image, const std::string& documentPath, CxImage& target);

void SetThermalUnit(CxImage& image, int unit);
void CheckRecalcEmiss(CxImage& image);
bool MakeThermalGain(CxImage& image, int mode, bool keep);
// The program's palette given to a freshly opened thermal image.
void SetThermalPalette(CxImage& image);
void SetDateTime(CxImage& image);

void SaveMOSAIC_DATA(const CxImage& image, Mosaic& copy);
void RestoreMOSAIC_DATA(CxImage& image, const Mosaic& copy);
void SetMosaicValid(CxImage& image, bool valid);
void SetValid(Mosaic& mosaic, bool valid);
// Checks the components' files; the mosaic's flag takes the result.
bool CheckIsValid(Mosaic& mosaic);

// Derived images: target becomes a transformed copy of src (see CxImage).
bool CopyMirrorWithMix(CxImage& target, const CxImage& src);
bool CopyFlipWithMix(CxImage& target, const CxImage& src);
bool CopyRotateWithMix(CxImage& target, const CxImage& src, int left);
bool CopyRectWithMix(CxImage& target, const CxImage& src, const RECT& rect);
bool MirrorThermal(CxImage& target, const CxImage& src);
bool MixThermalOmogOver(CxImage& target, const CxImage& src, const RECT& rect, int cell);
void CopyROI(CxImage& target, const CxImage& src);
bool MirrorROI(CxImage& image, int index);
void SetTypeFile(CxImage& image, int kind);
void SetZero_ORX(CxImage& image);

// Names the file-name rules of the library give.
std::string GetLegacyVisible(const std::string& eirPath);
std::string GetFLIR_VisibleWOExt(const std::string& path);
std::string GetFLIR2_VisibleWOExt(const std::string& path);

} // namespace thermal
