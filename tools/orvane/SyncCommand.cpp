/*
 * Hosts, finds and contacts live sync peers from the command line. Each handler checks its
 * arguments, creates the Qt application, connects signals to callbacks and then runs the event
 * loop, whose exit status the host and send handlers return. Blueprints travel as share codes, one
 * per line, and line framers rebuild those lines from the chunks that standard input or a socket
 * delivers. The host and send handlers print blueprints on stdout and statuses on stderr; browsing
 * waits for a set time and prints the peers as JSON.
 */
#include <unistd.h>

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QTcpSocket>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "Commands.h"
#include "GroupSummaries.h"
#include "QtApplication.h"
#include "blueprint/OrvaneUGCShareCodec.h"
#include "core/Utf8.h"
#include "dnssd/DnsSdResolver.h"
#include "livesync/LineFramer.h"
#include "livesync/OrvaneBonjourBridge.h"

namespace orvane::cli {
namespace {

using orvane::json::CanonicalJson;

// A blueprint JSON typed or piped into `sync host` may be longer than a share code.
constexpr std::size_t maxInputLineBytes = 64 * 1024;

// The event loop the sync commands run on; the rest of orvane needs none.
class EventLoop {
public:
    // Must be constructed before the sockets, timers and notifiers that depend on it, which also
    // makes it the last to be destroyed. app_ stays null when the process already has an
    // application, and run() then uses that one.
    EventLoop() : app_(qtApplicationIfNone()) {}
    int run() { return QCoreApplication::exec(); }
    // Qt ignores this call while no loop is running, so a failure that happens before run() has to
    // be returned directly.
    static void quit(int status) { QCoreApplication::exit(status); }

private:
    std::unique_ptr<QCoreApplication> app_;
};

// The flush lets a program reading through a pipe see each line at once, while the command keeps
// running.
void printLine(FILE* stream, const QString& text) {
    std::fputs(text.toUtf8().constData(), stream);
    std::fputc('\n', stream);
    std::fflush(stream);
}

void printBlueprint(const Orvane3DBlueprint& blueprint) {
    if (const auto json = blueprint.toJSON()) printLine(stdout, QString::fromStdString(*json));
}

// A share code, or the share code of a blueprint JSON; explains on stderr when it is neither.
std::optional<std::string> shareCodeOf(std::string_view input) {
    const std::string_view text = orvane::trimUnicodeWhitespace(input);
    // Text that already decodes is returned trimmed but otherwise unchanged; JSON is tried only
    // after that fails.
    if (OrvaneUGCShareCodec::decode(text)) return std::string(text);
    const auto blueprint = Orvane3DBlueprint::fromJSON(text);
    if (!blueprint) {
        fail(exitBadInput, "the input is neither a share code nor a blueprint JSON");
        return std::nullopt;
    }
    const auto package = OrvaneUGCShareCodec::encode(*blueprint);
    if (!package.isValid) {
        // Here fail serves only to report each note; its return value is not used.
        for (const auto& note : package.validationNotes)
            fail(exitBadInput, note);
        return std::nullopt;
    }
    return package.shareCode;
}

// There are three outcomes: no option gives nullopt, a good value gives the number, and a bad one
// gives -1 with error set. Callers must test error, since the optional holds a value in the last
// case too. The upper limit also keeps the later conversion to milliseconds within int: 86400 *
// 1000 is 86,400,000.
std::optional<int> secondsOption(const ParsedArguments& parsed, std::string& error) {
    const auto text = parsed.option("seconds");
    if (!text) return std::nullopt;
    bool ok = false;
    const int seconds =
        QString::fromUtf8(text->data(), static_cast<qsizetype>(text->size())).toInt(&ok);
    if (!ok || seconds < 1 || seconds > 86400) {
        error = "--seconds needs a whole number from 1 to 86400";
        return -1;
    }
    return seconds;
}

int host(std::span<const std::string_view> args) {
    static constexpr std::string_view options[] = {"label"};
    std::string error;
    const auto parsed = parseArguments(args, options, 0, error);
    if (!parsed) return fail(exitUsage, error);
    const auto label = parsed->option("label").value_or("Orvane-CLI");

    EventLoop loop;
    OrvaneBonjourBridge bridge;
    // Connected before startHost, so that statuses emitted during the start are printed too. The
    // branches go by the opening words of the status text, so they depend on the bridge's wording.
    QObject::connect(&bridge, &OrvaneBonjourBridge::lastStatusChanged, [&bridge] {
        printLine(stderr, bridge.lastStatus());
        if (bridge.lastStatus().startsWith(QStringLiteral("Hosting"))) {
            printLine(stderr, QStringLiteral("advertised as \"%1\" on TCP port %2")
                                  .arg(bridge.advertisedName())
                                  .arg(bridge.hostPort()));
        } else if (bridge.lastStatus().startsWith(QStringLiteral("Host stopped"))) {
            EventLoop::quit(exitBadInput);
        }
    });
    bridge.startHost(QString::fromUtf8(label.data(), static_cast<qsizetype>(label.size())),
                     printBlueprint);
    // The loop is not running yet, so a quit during startHost would have had no effect; this test
    // catches a failed start.
    if (!bridge.isHosting()) return exitBadInput;

    // Each line of standard input is broadcast; hosting goes on after its end.
    orvane::livesync::LineFramer input(maxInputLineBytes);
    QSocketNotifier stdinReady(STDIN_FILENO, QSocketNotifier::Read);
    // Blank lines are skipped, and a line that is neither code nor blueprint is reported by
    // shareCodeOf without ending the hosting. The dereference relies on shareCodeOf returning
    // codes that decode.
    const auto broadcast = [&bridge](std::string_view line) {
        if (orvane::trimUnicodeWhitespace(line).empty()) return;
        if (const auto code = shareCodeOf(line)) {
            bridge.broadcastBlueprint(*OrvaneUGCShareCodec::decode(*code));
        }
    };
    QObject::connect(&stdinReady, &QSocketNotifier::activated, [&] {
        char buffer[8192];
        // Reads the descriptor directly, because a buffered stream could hold back bytes the
        // notifier no longer signals. One read takes at most 8192 bytes, so a longer line arrives
        // in several pieces and the framer joins them.
        const ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (got > 0) {
            input.push(std::string_view(buffer, static_cast<std::size_t>(got)), broadcast);
            return;
        }
        // At the end of input the framer gets the chance to pass on a last line that had no
        // newline.
        input.finish(broadcast);
        // A descriptor at its end stays readable, so without this the notifier would fire again
        // and again.
        stdinReady.setEnabled(false);
    });
    return loop.run();
}

int browse(std::span<const std::string_view> args) {
    static constexpr std::string_view options[] = {"seconds"};
    std::string error;
    const auto parsed = parseArguments(args, options, 0, error);
    if (!parsed) return fail(exitUsage, error);
    const auto seconds = secondsOption(*parsed, error);
    // Tests error and not the returned value, which is -1 for a bad option.
    if (!error.empty()) return fail(exitUsage, error);

    EventLoop loop;
    OrvaneBonjourBridge bridge;
    bridge.startBrowsing({});
    if (!bridge.isBrowsing()) return fail(exitBadInput, bridge.lastStatus().toStdString());
    // The loop has no other way to end here, so this timer sets the length of the search: 3 * 1000
    // ms by default. The peers are read after the loop has returned.
    QTimer::singleShot(seconds.value_or(3) * 1000, [] { EventLoop::quit(exitOk); });
    loop.run();

    CanonicalJson::Array peers;
    for (const auto& peer : bridge.discoveredPeers()) {
        peers.push_back(CanonicalJson::Object{{"id", peer.id.toStdString()},
                                              {"name", peer.name.toStdString()}});
    }
    printJson(CanonicalJson::Object{{"lastStatus", bridge.lastStatus().toStdString()},
                                    {"peers", std::move(peers)}});
    return exitOk;
}

struct HostPort {
    QString host;
    quint16 port = 0;
};

// HOST:PORT, the host with or without the brackets of an IPv6 address; nothing for any other text.
std::optional<HostPort> parseHostPort(std::string_view text) {
    const QString target = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    // The last colon separates the port, since an IPv6 address has colons of its own: "[::1]:5000"
    // splits at index 5 into "[::1]" and 5000, and the brackets are removed below. A colon at
    // index 0 means an empty host; ok then stays false and the text is refused.
    const auto colon = target.lastIndexOf(':');
    bool ok = false;
    const uint number = colon > 0 ? target.mid(colon + 1).toUInt(&ok) : 0;
    if (!ok || number == 0 || number > 65535) return std::nullopt;
    return HostPort{target.left(colon).remove('[').remove(']'), static_cast<quint16>(number)};
}

// The share code `payload` holds (a code as it stands, else a file or "-" to read), or the exit
// status of a refusal, already reported.
std::variant<std::string, int> payloadCode(std::string_view payload) {
    std::optional<std::string> code;
    // The prefix alone decides between a code and a source to read, so a file whose name begins
    // this way has to be given with a path such as "./".
    if (payload.starts_with("OV3D-")) {
        code = shareCodeOf(payload);
    } else {
        const auto input = readInput(payload);
        if (!input) return exitUsage;
        code = shareCodeOf(*input);
    }
    if (!code) return exitBadInput;
    return *std::move(code);
}

// Once `socket` connects it sends `message`, then hangs up, or with `listen` prints each blueprint
// the host broadcasts back; the loop ends when the host hangs up, after `seconds` when given, or
// with exitBadInput when the host cannot be reached.
void wireSendSocket(QTcpSocket& socket, orvane::livesync::LineFramer& framer,
                    const QByteArray& message, bool listen, std::optional<int> seconds) {
    // The callback runs after this function has returned, so message, listen and seconds are
    // captured by value. A reference to message would dangle, as the caller passes a temporary.
    QObject::connect(&socket, &QTcpSocket::connected, [&socket, message, listen, seconds] {
        socket.write(message);
        // disconnectFromHost waits until pending data has been written, so the message is not cut
        // off. The disconnected signal then ends the loop.
        if (!listen) socket.disconnectFromHost();
        // The time starts at the connection, so looking up the service and connecting do not use
        // it up.
        if (seconds) QTimer::singleShot(*seconds * 1000, [] { EventLoop::quit(exitOk); });
    });
    const auto printReceived = [](std::string_view line) {
        // fromRawData does not copy, so the packet is valid only while line is; decoding finishes
        // within this call. Lines that do not decode are skipped.
        if (auto blueprint = OrvaneBonjourBridge::decodeFramedPacket(
                QByteArray::fromRawData(line.data(), static_cast<qsizetype>(line.size())))) {
            printBlueprint(*blueprint);
        }
    };
    // Data arrives in arbitrary chunks, so the framer keeps unfinished lines between calls. It is
    // held by reference and has to live as long as the loop runs.
    QObject::connect(&socket, &QTcpSocket::readyRead, [&socket, &framer, printReceived] {
        const QByteArray bytes = socket.readAll();
        framer.push(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())),
                    printReceived);
    });
    QObject::connect(&socket, &QTcpSocket::disconnected, [] { EventLoop::quit(exitOk); });
    QObject::connect(
        &socket, &QTcpSocket::errorOccurred, [&socket](QAbstractSocket::SocketError kind) {
            // The host closing the connection is a normal end; the disconnected signal handles it
            // with exitOk.
            if (kind == QAbstractSocket::RemoteHostClosedError) return;
            printLine(stderr,
                      QStringLiteral("orvane: cannot reach the host: ") + socket.errorString());
            EventLoop::quit(exitBadInput);
        });
}

int send(std::span<const std::string_view> rawArgs) {
    // --listen is a switch; the shared parser knows only options with values.
    std::vector<std::string_view> args(rawArgs.begin(), rawArgs.end());
    // Removes every occurrence before parsing, so the switch may stand anywhere and be repeated.
    const bool listen = std::erase(args, std::string_view("--listen")) > 0;
    static constexpr std::string_view options[] = {"service", "seconds"};
    std::string error;
    const auto parsed = parseArguments(args, options, 2, error);
    if (!parsed) return fail(exitUsage, error);
    const auto seconds = secondsOption(*parsed, error);
    if (!error.empty()) return fail(exitUsage, error);
    const auto service = parsed->option("service");
    // With --service the code is the sole positional; otherwise HOST:PORT comes before it. That is
    // why the code is taken from the back below.
    const std::size_t wanted = service ? 1 : 2;
    if (parsed->positionals.size() != wanted) {
        return fail(exitUsage, "send needs (--service NAME | HOST:PORT) and CODE|FILE|-");
    }

    std::optional<HostPort> target;
    if (!service) {
        target = parseHostPort(parsed->positionals[0]);
        if (!target) return fail(exitUsage, "the host is given as HOST:PORT, e.g. 127.0.0.1:5000");
    }
    // The payload is read and checked before anything connects, so a refused one never contacts
    // the host.
    const auto code = payloadCode(parsed->positionals.back());
    if (const auto* refused = std::get_if<int>(&code)) return *refused;

    EventLoop loop;
    QTcpSocket socket;
    orvane::livesync::LineFramer framer(OrvaneBonjourBridge::maxLineBytes);
    // The newline ends the message for a receiver that splits its input into lines.
    wireSendSocket(socket, framer, QByteArray::fromStdString(std::get<std::string>(code) + "\n"),
                   listen, seconds);

    platform::DnsSdResolver resolver;
    if (service) {
        QObject::connect(&resolver, &platform::DnsSdResolver::resolved,
                         [&](const QHostAddress& address, quint16 resolvedPort) {
                             socket.connectToHost(address, resolvedPort);
                         });
        QObject::connect(&resolver, &platform::DnsSdResolver::failed, [&](const QString& why) {
            printLine(stderr, QStringLiteral("orvane: cannot find the service: ") + why);
            EventLoop::quit(exitBadInput);
        });
        const QString name =
            QString::fromUtf8(service->data(), static_cast<qsizetype>(service->size()));
        // A failure to start is returned here, before the loop exists to quit; later failures
        // arrive through the failed signal connected above.
        if (auto failure =
                resolver.start(name, QString::fromLatin1(OrvaneBonjourBridge::serviceType))) {
            return fail(exitBadInput, "Bonjour unavailable: " + failure->toStdString());
        }
    } else {
        // This only begins connecting; success or failure is reported through the socket's signals
        // once the loop runs.
        socket.connectToHost(target->host, target->port);
    }
    return loop.run();
}

}  // namespace

Command syncCommand() {
    return {"sync",
            summaries::sync,
            "",
            {
                {"host",
                 "Host live sync under a label: print each received blueprint as canonical JSON; "
                 "broadcast each line of standard input (a share code or a blueprint JSON). "
                 "Statuses go to stderr.",
                 "[--label NAME]",
                 {},
                 host},
                {"browse",
                 "List the devices advertising live sync, after N seconds (default 3).",
                 "[--seconds N]",
                 {},
                 browse},
                {"send",
                 "Send one share code (or a blueprint JSON from FILE or '-') to a host, found by "
                 "its service name or address; with --listen, print the blueprints it broadcasts "
                 "until it closes or N seconds pass.",
                 "(--service NAME | HOST:PORT) [--listen] [--seconds N] CODE|FILE|-",
                 {},
                 send},
            },
            {}};
}

}  // namespace orvane::cli
