// fabgen: writes the stage's prop models (truss arch, DJ booth, line-array stack) as glTF
// binary files into the given folder. The output depends on nothing but this code.
// usage: fabgen OUTPUT_FOLDER

#include <cstdio>
#include <filesystem>

#include "FabModel.h"
#include "GlbWriter.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: fabgen OUTPUT_FOLDER\n");
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    const std::pair<const char*, fabgen::FabModel> models[] = {
        {"fab_tl_truss_arch.glb", fabgen::trussArch()},
        {"fab_tl_dj_booth.glb", fabgen::djBooth()},
        {"fab_tl_line_array.glb", fabgen::lineArray()},
    };
    for (const auto& [name, model] : models) {
        if (!fabgen::writeGlb(model, folder / name)) {
            std::fprintf(stderr, "fabgen: cannot write %s\n", (folder / name).c_str());
            return 1;
        }
    }
    return 0;
}
