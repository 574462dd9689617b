// vtbench-writedata STREAM: what one serial pass costs the server for its terminal. The real
// terminal control, registered into a temporary prefix and hosted through CVt as the server hosts
// it (shown on the current display, or offscreen), is given the stream in chunks of 4095 bytes
// (a pty's read) as WriteData; between chunks the event loop runs, so the frames paint as they do
// in the server. Prints the time spent in WriteData per chunk (mean and p99) and its throughput.
#include "components/host/eventsink.h"
#include "components/host/vt.h"
#include "platform/base/commandline.h"
#include "platform/com/library.h"
#include "platform/com/runtime.h"

#include <QApplication>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    const char* const usage = "usage: vtbench-writedata STREAM LIBDIR\n";
    if (const int status = tidewire_only_standard_options(argc, argv, "vtbench-writedata", usage); status >= 0)
        return status;
    if (argc != 3)
        return tidewire_usage_error("vtbench-writedata", "a STREAM and the LIBDIR of libvt220.so", usage);
    std::ifstream in(argv[1], std::ios::binary);
    const std::string stream((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string prefix = (std::filesystem::temp_directory_path() / "vtbench-XXXXXX").string();
    if (stream.empty() || !mkdtemp(prefix.data())) {
        std::fprintf(stderr, "vtbench-writedata: cannot read %s or make a prefix\n", argv[1]);
        return 1;
    }
    setenv("TIDEWIRE_PREFIX", prefix.c_str(), 1);
    if (!getenv("DISPLAY"))
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    int status = 1;
    {
        tidewire::com::SharedLibrary library(std::string(argv[2]) + "/libvt220.so");
        auto registerServer = library.function<HRESULT (*)()>("DllRegisterServer");
        CoInitialize(nullptr);
        QWidget view;
        view.resize(800, 600);
        tidewire::host::CVt terminal;
        if (registerServer && registerServer() == S_OK
            && terminal.Create("Brackenford VT100 Client", WS_CHILD | WS_VISIBLE, ControlRect {0, 0, 800, 600}, &view, 61446)) {
            view.show();
            terminal.Initialize("BKVT100Config");
            terminal.VtFont(7);
            using Clock = std::chrono::steady_clock;
            constexpr std::size_t kPass = 4095;
            std::vector<double> passes;
            std::string chunk;
            const auto start = Clock::now();
            while (std::chrono::duration<double>(Clock::now() - start).count() < 2.0) {
                for (std::size_t at = 0; at < stream.size(); at += kPass) {
                    chunk.assign(stream, at, kPass);
                    chunk.erase(std::remove(chunk.begin(), chunk.end(), '\0'), chunk.end());
                    const auto before = Clock::now();
                    terminal.SetWriteData(chunk.c_str());
                    passes.push_back(std::chrono::duration<double, std::micro>(Clock::now() - before).count());
                    QApplication::processEvents();
                }
            }
            double total = 0;
            for (double us : passes)
                total += us;
            std::sort(passes.begin(), passes.end());
            std::printf("%.1f %.1f %.1f\n", total / passes.size(), passes[passes.size() * 99 / 100],
                        double(passes.size()) * kPass / (1 << 20) / (total / 1e6));
            status = 0;
        }
        terminal.DestroyWindow();
    }
    CoUninitialize();
    std::filesystem::remove_all(prefix);
    return status;
}
