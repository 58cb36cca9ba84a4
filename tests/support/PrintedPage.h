// A PDF page as pixels: poppler's pdftoppm rasterises the first page, and At reads the colour at
// the centre of a device pixel of the context that printed it. The page is rendered at several
// times the printer's resolution and sampled in the middle of each device pixel, so the edges
// of the rectangles a PDF is made of (where a rasteriser may round either way) never decide.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/Color.h"

namespace workcal {

class PrintedPage {
public:
    static constexpr int kOversample = 4;

    // Rasterises `pdfPath`, printed at `dpi`, into `workPrefix`.ppm.
    PrintedPage(const std::string& pdfPath, int dpi, const std::string& workPrefix) {
        const std::string resolution = std::to_string(dpi * kOversample);
        const pid_t child = ::fork();
        if (child == 0) {
            ::execlp("pdftoppm", "pdftoppm", "-r", resolution.c_str(), "-singlefile",
                     pdfPath.c_str(), workPrefix.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            m_error = "pdftoppm failed (exit " + std::to_string(WEXITSTATUS(status)) + ")";
            return;
        }
        read(workPrefix + ".ppm");
    }

    bool Ok() const { return m_error.empty(); }
    const std::string& Error() const { return m_error; }
    // The page size in device pixels of the printer.
    int Width() const { return m_width / kOversample; }
    int Height() const { return m_height / kOversample; }
    COLORREF At(int x, int y) const {
        const size_t i = (static_cast<size_t>(y * kOversample + kOversample / 2) * m_width +
                          static_cast<size_t>(x * kOversample + kOversample / 2)) *
                         3;
        return RGB(m_pixels[i], m_pixels[i + 1], m_pixels[i + 2]);
    }

private:
    void read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::string magic;
        int maxValue = 0;
        in >> magic >> m_width >> m_height >> maxValue;
        in.get();  // the one blank after the header
        if (magic != "P6" || maxValue != 255 || m_width <= 0 || m_height <= 0) {
            m_error = "not a PPM page: " + path;
            return;
        }
        m_pixels.resize(static_cast<size_t>(m_width) * m_height * 3);
        in.read(reinterpret_cast<char*>(m_pixels.data()),
                static_cast<std::streamsize>(m_pixels.size()));
        if (!in) {
            m_error = "short PPM page: " + path;
        }
    }

    std::string m_error;
    int m_width = 0;
    int m_height = 0;
    std::vector<unsigned char> m_pixels;
};

}  // namespace workcal
