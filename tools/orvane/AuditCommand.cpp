/*
 * Implements the audit command, which runs the realism and OCR gate over one image and prints its
 * result as JSON. Arguments are checked before Qt is set up, and the image's dimensions before its
 * pixels are decoded, so bad input is turned away early. An unreadable path gives exitUsage, while
 * unsuitable contents or values give exitBadInput.
 */
#include <QCoreApplication>
#include <QFileInfo>
#include <QImageReader>

#include <charconv>
#include <memory>
#include <string>

#include "Commands.h"
#include "GroupSummaries.h"
#include "QtApplication.h"
#include "audit/OrvaneRealismAndOCRGate.h"

namespace orvane::cli {
namespace {

// Screenshots of any sensible display fit well inside this; anything larger is refused before
// it is decoded.
constexpr int maxImageMegabytes = 256;

int audit(std::span<const std::string_view> args) {
    static constexpr std::string_view options[] = {"app", "max-blowout"};
    std::string error;
    const auto parsed = parseArguments(args, options, 1, error);
    if (!parsed) return fail(exitUsage, error);
    if (parsed->positionals.size() != 1) return fail(exitUsage, "audit needs an IMAGE");
    const std::string path(parsed->positionals.front());

    double maxBlowout = 2.0;
    if (const auto text = parsed->option("max-blowout")) {
        // The number must fill the whole text, so "2.5%" is refused because parsing stops at the
        // percent sign. The range test is written as a negation so that "nan", for which both
        // comparisons are false, is refused too.
        const auto [end, ec] =
            std::from_chars(text->data(), text->data() + text->size(), maxBlowout);
        if (ec != std::errc{} || end != text->data() + text->size() ||
            !(maxBlowout >= 0 && maxBlowout <= 100)) {
            return fail(exitBadInput, "--max-blowout must be a percentage from 0 to 100");
        }
    }

    const auto app = qtApplicationIfNone();

    const QString file = QString::fromStdString(path);
    if (!QFileInfo(file).isFile()) return fail(exitUsage, "cannot read '" + path + "'");
    // The limit is in megabytes and applies to every QImageReader in the process.
    QImageReader::setAllocationLimit(maxImageMegabytes);
    QImageReader reader(file);
    constexpr int maxSide = OrvaneRealismAndOCRGate::maxImageSide;
    // size() asks the image handler without decoding the picture. If the size cannot be told it is
    // invalid, with sides of -1, and passes this test; read() then decides.
    if (const QSize size = reader.size(); size.width() > maxSide || size.height() > maxSide) {
        return fail(exitBadInput, "'" + path + "' is " + std::to_string(size.width()) + " x " +
                                      std::to_string(size.height()) +
                                      " pixels; the audit reads images of at most " +
                                      std::to_string(maxSide) + " pixels a side");
    }
    const QImage image = reader.read();
    if (image.isNull()) {
        return fail(exitBadInput, "'" + path + "' is not a readable image: " +
                                      reader.errorString().toStdString());
    }
    // Without --app the file name serves, less its last suffix only: "home.v2.png" gives
    // "home.v2".
    const std::string appName = parsed->option("app")
                                    ? std::string(*parsed->option("app"))
                                    : QFileInfo(file).completeBaseName().toStdString();
    // The exit status says only that the audit ran; its findings are in the JSON.
    printJson(toJson(OrvaneRealismAndOCRGate::runFullAudit(appName, image, maxBlowout)));
    return exitOk;
}

}  // namespace

Command auditCommand() {
    return {"audit", summaries::audit, "IMAGE [--app NAME] [--max-blowout PERCENT]", {}, audit};
}

}  // namespace orvane::cli
