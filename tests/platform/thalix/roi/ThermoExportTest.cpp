/*
 * Writes a 3 x 2 thermal view with ExportThermo in three text modes and compares the files byte
 * for byte. Mode 2 writes rows from the top, mode 4 writes a transposed table with index headers,
 * and mode 5 writes a parameter list that also takes fields from the record.
 */
#include "platform/thalix/export/ThermoExport.h"
#include "platform/thalix/records/QUVA_DATA.h"
#include "platform/thalix/roi/SyntheticView.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

std::string ReadText(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(ThermoExport, ModesTwoFourAndFive) {
    const fs::path dir = fs::temp_directory_path() / "orx_thermo_export";
    fs::create_directories(dir);
    // 3 wide, 2 high, rows from the top.
    ThermalView view = MakeView(3, 2, {1.0f, 2.5f, -3.25f, 10.0f, 11.125f, 12.0f});
    view.emissivity = 0.95;
    std::string error;

    // Values are printed with two decimals, so 11.125 appears as 11.12.
    ASSERT_TRUE(ExportThermo((dir / "m.txt").string(), 2, view, nullptr, error)) << error;
    EXPECT_EQ(ReadText(dir / "m.txt"), "1.00 2.50 -3.25\n10.00 11.12 12.00\n");

    // (h + 1) columns and (w + 1) rows: the columns follow the image height.
    ASSERT_TRUE(ExportThermo((dir / "t_Dati.cvs").string(), 4, view, nullptr, error)) << error;
    EXPECT_EQ(ReadText(dir / "t_Dati.cvs"),
              "x\\y\t0\t1\n0\t1.00\t10.00\n1\t2.50\t11.12\n2\t-3.25\t12.00\n");

    QUVA_DATA q;
    q.SetDistance(5);
    // tmax and tmin are read from the data, and the distance comes from the QUVA_DATA record.
    ASSERT_TRUE(ExportThermo((dir / "p.txt").string(), 5, view, &q, error)) << error;
    const std::string par = ReadText(dir / "p.txt");
    EXPECT_NE(par.find("width = 3;\nheight = 2;\ntmax = 12.00;\ntmin = -3.25;\n"),
              std::string::npos)
        << par;
    EXPECT_NE(par.find("emissivity = 0.950;"), std::string::npos);
    EXPECT_NE(par.find("distance = 5;"), std::string::npos);

    // Mode 3 is refused and leaves no file behind. An empty view and a missing directory are
    // refused too.
    EXPECT_FALSE(ExportThermo((dir / "x.txt").string(), 3, view, nullptr, error));
    EXPECT_FALSE(fs::exists(dir / "x.txt"));
    EXPECT_FALSE(ExportThermo((dir / "y.txt").string(), 2, ThermalView{}, nullptr, error));
    EXPECT_FALSE(ExportThermo((dir / "no" / "z.txt").string(), 2, view, nullptr, error));
    fs::remove_all(dir);
}

} // namespace
