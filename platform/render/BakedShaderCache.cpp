/*
 * Puts a disk cache in front of Qt's shader baker by defining the baker's own symbols in the
 * executable. The setter hooks record what they are given under the baker's address, in one state
 * guarded by a mutex, and pass the call to Qt's definition. The bake hook hashes that record into
 * a file name, returns the stored shader if the entry checks out, and otherwise lets Qt bake and
 * stores a valid result. The constructor hook wipes the record, so it has to run before the
 * setters, and they before the bake.
 */
#include "render/BakedShaderCache.h"

#include <QtShaderTools/private/qshaderbaker_p.h>
#include <dlfcn.h>

#include <QDir>
#include <QFile>
#include <QLibraryInfo>
#include <QLoggingCategory>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QSaveFile>
#include <QStandardPaths>
#include <mutex>
#include <optional>
#include <string_view>
#include <unordered_map>

#include "core/Sha256.h"

Q_DECLARE_LOGGING_CATEGORY(lcRender)

// The baker's entry points as Qt's library names them.
#define BAKER_CONSTRUCT "_ZN12QShaderBakerC1Ev"
#define BAKER_DESTROY "_ZN12QShaderBakerD1Ev"
#define BAKER_SOURCE_STRING \
    "_ZN12QShaderBaker15setSourceStringERK10QByteArrayN7QShader5StageERK7QString"
#define BAKER_SOURCE_FILE "_ZN12QShaderBaker17setSourceFileNameERK7QString"
#define BAKER_SOURCE_FILE_STAGE "_ZN12QShaderBaker17setSourceFileNameERK7QStringN7QShader5StageE"
#define BAKER_SOURCE_DEVICE \
    "_ZN12QShaderBaker15setSourceDeviceEP9QIODeviceN7QShader5StageERK7QString"
#define BAKER_TARGETS \
    "_ZN12QShaderBaker19setGeneratedShadersERK5QListISt4pairIN7QShader6SourceE14QShaderVersionEE"
#define BAKER_VARIANTS "_ZN12QShaderBaker26setGeneratedShaderVariantsERK5QListIN7QShader7VariantEE"
#define BAKER_PREAMBLE "_ZN12QShaderBaker11setPreambleERK10QByteArray"
#define BAKER_BATCHABLE "_ZN12QShaderBaker42setBatchableVertexShaderExtraInputLocationEi"
#define BAKER_PER_TARGET "_ZN12QShaderBaker23setPerTargetCompilationEb"
#define BAKER_SPIRV_OPTIONS "_ZN12QShaderBaker15setSpirvOptionsE6QFlagsINS_11SpirvOptionEE"
#define BAKER_BAKE "_ZN12QShaderBaker4bakeEv"

namespace {

// What a baker was given, as far as it decides the bake's result.
struct BakerInputs {
    bool fromString = false;  // the source came through setSourceString
    QByteArray source;
    int stage = 0;
    QString fileName;
    QByteArray targets;  // setGeneratedShaders, as text
    QByteArray variants;
    QByteArray preamble;
    // The defaults here stand for setters that were never called, and they go into the key like
    // values that were set.
    int batchableLocation = 7;
    bool perTarget = false;
    int spirvOptions = 0;
};

struct CacheState {
    // Guards both the folder and the map. It is not recursive, so code that holds it must not call
    // note().
    std::mutex mutex;
    QString folder;
    // Keyed by baker; a baker's entry starts afresh as it is constructed and goes as it is
    // destroyed, so an address a later baker reuses carries nothing over.
    std::unordered_map<const void*, BakerInputs> bakers;
};

// A function-local static is built on first use and its initialisation is thread-safe, so a hook
// works even if it is called during static initialisation.
CacheState& state() {
    static CacheState s;
    return s;
}

// Applies `change` to the baker's record under the lock, creating a record with default values if
// there is none. The lock is gone once this returns, so the hooks call Qt without holding it.
// Notes are taken whether or not a folder is set, so a baker configured before the cache is turned
// on still has a complete record.
template <typename Change>
void note(const void* baker, Change change) {
    auto& s = state();
    const std::lock_guard lock(s.mutex);
    change(s.bakers[baker]);
}

// Qt's own definition of the entry point `symbol`, which the executable's definition hides.
template <typename Function>
Function qtEntry(const char* symbol) {
    // RTLD_NEXT starts the search after the object that contains this code. An ordinary lookup
    // would find the hook itself, and the hook would then call itself without end. The cast cannot
    // be checked, so `Function` has to match the real signature with the baker pointer as its
    // first parameter.
    void* found = dlsym(RTLD_NEXT, symbol);
    if (!found) qFatal("baked shader cache: Qt's %s is missing", symbol);
    return reinterpret_cast<Function>(found);
}

// Borrows the bytes without copying, so the view must not outlive `bytes`.
std::string_view view(const QByteArray& bytes) {
    return {bytes.constData(), static_cast<std::size_t>(bytes.size())};
}

QByteArray glIdentity() {
    // The current context belongs to the calling thread, so the result describes the driver only
    // when called on the thread that bakes.
    QOpenGLContext* context = QOpenGLContext::currentContext();
    if (!context) return QByteArrayLiteral("no OpenGL context");
    QOpenGLFunctions* gl = context->functions();
    QByteArray identity;
    for (const GLenum name : {GLenum(GL_VENDOR), GLenum(GL_RENDERER), GLenum(GL_VERSION)}) {
        const auto* text = reinterpret_cast<const char*>(gl->glGetString(name));
        // A null string still leaves its empty line, so the three values keep their places.
        identity += text ? QByteArray(text) : QByteArray();
        identity += '\n';
    }
    return identity;
}

QByteArray keyOf(const BakerInputs& in) {
    QByteArray text;
    // The length in front of each value keeps the text unambiguous: a source of "ab" becomes
    // "source=2:ab" and a newline. Without it, shader text containing a line such as "stage=1"
    // could pass for another field, and two different inputs could share a key.
    const auto field = [&text](std::string_view name, const QByteArray& value) {
        text += QByteArray(name.data(), static_cast<qsizetype>(name.size()));
        text += '=' + QByteArray::number(value.size()) + ':' + value + '\n';
    };
    field("qt", QByteArray(qVersion()) + ' ' + QLibraryInfo::build());
    field("driver", glIdentity());
    field("targets", in.targets);
    field("variants", in.variants);
    field("preamble", in.preamble);
    // An untouched baker gives "7 0 0"; the spaces keep neighbouring numbers from running
    // together.
    field("options", QByteArray::number(in.batchableLocation) + ' ' +
                         QByteArray::number(in.perTarget) + ' ' +
                         QByteArray::number(in.spirvOptions));
    field("stage", QByteArray::number(in.stage));
    field("file", in.fileName.toUtf8());
    field("source", in.source);
    // The hex form makes the key usable as a file name.
    return QByteArray::fromStdString(orvane::toLowerHex(orvane::sha256(view(text))));
}

// An entry: this header line, the SHA-256 of the payload, the payload (QShader::serialized).
constexpr std::string_view entryMagic = "orvane baked shader 1\n";
// Counts raw bytes; the digest inside an entry is not in hex, unlike the one in its file name.
constexpr qsizetype digestSize = 32;

QByteArray digestOf(const QByteArray& bytes) {
    const auto digest = orvane::sha256(view(bytes));
    return QByteArray(reinterpret_cast<const char*>(digest.data()), digestSize);
}

std::optional<QShader> readEntry(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    const QByteArray bytes = file.readAll();
    const auto magicSize = static_cast<qsizetype>(entryMagic.size());
    // The header line has 22 bytes, so the digest starts at offset 22 and the payload at 54. A
    // file of 54 bytes or fewer has no payload and is a miss.
    if (bytes.size() <= magicSize + digestSize ||
        !bytes.startsWith(QByteArray(entryMagic.data(), magicSize)))
        return std::nullopt;
    const QByteArray payload = bytes.mid(magicSize + digestSize);
    // The digest is compared before parsing, so a truncated or altered payload never reaches
    // fromSerialized.
    if (bytes.mid(magicSize, digestSize) != digestOf(payload)) return std::nullopt;
    QShader shader = QShader::fromSerialized(payload);
    if (!shader.isValid()) return std::nullopt;
    return shader;
}

void writeEntry(const QString& folder, const QString& path, const QShader& shader) {
    if (!QDir().mkpath(folder)) {
        qCWarning(lcRender) << "cannot create the baked shader cache" << folder;
        return;
    }
    const QByteArray payload = shader.serialized();
    // QSaveFile writes to a temporary file that replaces the target only on commit. A failed write
    // leaves an existing entry as it was, and a reader never sees half an entry, even when two
    // threads store the same key.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(entryMagic.data(), static_cast<qint64>(entryMagic.size())) < 0 ||
        file.write(digestOf(payload)) != digestSize || file.write(payload) != payload.size() ||
        !file.commit())
        qCWarning(lcRender) << "cannot write the baked shader cache entry" << path;
}

}  // namespace

// The baker's entry points, under the names Qt's library gives them, so that the dynamic linker
// binds Qt Quick 3D's calls here (the executable comes first in the lookup order). Each notes
// what the bake depends on and hands on to Qt's definition.
void orvaneBakerConstruct(void* baker) __asm__(BAKER_CONSTRUCT);
// An assembler label may stand on a declaration but not on a definition, which is why the hooks
// are declared here and defined below.
void orvaneBakerDestroy(void* baker) __asm__(BAKER_DESTROY);
void orvaneBakerSourceString(void* baker, const QByteArray& source, QShader::Stage stage,
                             const QString& fileName) __asm__(BAKER_SOURCE_STRING);
void orvaneBakerSourceFile(void* baker, const QString& fileName) __asm__(BAKER_SOURCE_FILE);
void orvaneBakerSourceFileStage(void* baker, const QString& fileName,
                                QShader::Stage stage) __asm__(BAKER_SOURCE_FILE_STAGE);
void orvaneBakerSourceDevice(void* baker, QIODevice* device, QShader::Stage stage,
                             const QString& fileName) __asm__(BAKER_SOURCE_DEVICE);
void orvaneBakerTargets(void* baker,
                        const QList<QShaderBaker::GeneratedShader>& targets) __asm__(BAKER_TARGETS);
void orvaneBakerVariants(void* baker,
                         const QList<QShader::Variant>& variants) __asm__(BAKER_VARIANTS);
void orvaneBakerPreamble(void* baker, const QByteArray& preamble) __asm__(BAKER_PREAMBLE);
void orvaneBakerBatchable(void* baker, int location) __asm__(BAKER_BATCHABLE);
void orvaneBakerPerTarget(void* baker, bool enable) __asm__(BAKER_PER_TARGET);
void orvaneBakerSpirvOptions(void* baker,
                             QShaderBaker::SpirvOptions options) __asm__(BAKER_SPIRV_OPTIONS);
QShader orvaneBakerBake(void* baker) __asm__(BAKER_BAKE);

void orvaneBakerConstruct(void* baker) {
    // Looked up on the first call and then kept, as in the other hooks.
    static const auto qt = qtEntry<void (*)(void*)>(BAKER_CONSTRUCT);
    // Resetting comes before Qt's constructor, so a setter called during construction would not
    // have its note wiped.
    note(baker, [](BakerInputs& in) { in = {}; });
    qt(baker);
}

void orvaneBakerDestroy(void* baker) {
    static const auto qt = qtEntry<void (*)(void*)>(BAKER_DESTROY);
    {
        auto& s = state();
        const std::lock_guard lock(s.mutex);
        s.bakers.erase(baker);
    }
    qt(baker);
}

void orvaneBakerSourceString(void* baker, const QByteArray& source, QShader::Stage stage,
                             const QString& fileName) {
    static const auto qt =
        qtEntry<void (*)(void*, const QByteArray&, QShader::Stage, const QString&)>(
            BAKER_SOURCE_STRING);
    note(baker, [&](BakerInputs& in) {
        in.fromString = true;
        in.source = source;
        in.stage = static_cast<int>(stage);
        in.fileName = fileName;
    });
    qt(baker, source, stage, fileName);
}

void orvaneBakerSourceFile(void* baker, const QString& fileName) {
    static const auto qt = qtEntry<void (*)(void*, const QString&)>(BAKER_SOURCE_FILE);
    // Only the flag changes: the old source text stays in the record but is not used until
    // setSourceString replaces it and sets the flag again.
    note(baker, [](BakerInputs& in) { in.fromString = false; });
    qt(baker, fileName);
}

void orvaneBakerSourceFileStage(void* baker, const QString& fileName, QShader::Stage stage) {
    static const auto qt =
        qtEntry<void (*)(void*, const QString&, QShader::Stage)>(BAKER_SOURCE_FILE_STAGE);
    note(baker, [](BakerInputs& in) { in.fromString = false; });
    qt(baker, fileName, stage);
}

void orvaneBakerSourceDevice(void* baker, QIODevice* device, QShader::Stage stage,
                             const QString& fileName) {
    static const auto qt =
        qtEntry<void (*)(void*, QIODevice*, QShader::Stage, const QString&)>(BAKER_SOURCE_DEVICE);
    note(baker, [](BakerInputs& in) { in.fromString = false; });
    qt(baker, device, stage, fileName);
}

void orvaneBakerTargets(void* baker, const QList<QShaderBaker::GeneratedShader>& targets) {
    static const auto qt =
        qtEntry<void (*)(void*, const QList<QShaderBaker::GeneratedShader>&)>(BAKER_TARGETS);
    note(baker, [&](BakerInputs& in) {
        // A new list replaces the old one. A target with source 1, version 440 and flags 0 becomes
        // "1 440 0;". List order is kept, so the same targets in another order give another key.
        in.targets.clear();
        for (const auto& [source, version] : targets) {
            in.targets += QByteArray::number(static_cast<int>(source)) + ' ' +
                          QByteArray::number(version.version()) + ' ' +
                          QByteArray::number(static_cast<int>(version.flags())) + ';';
        }
    });
    qt(baker, targets);
}

void orvaneBakerVariants(void* baker, const QList<QShader::Variant>& variants) {
    static const auto qt = qtEntry<void (*)(void*, const QList<QShader::Variant>&)>(BAKER_VARIANTS);
    note(baker, [&](BakerInputs& in) {
        in.variants.clear();
        for (const QShader::Variant variant : variants)
            in.variants += QByteArray::number(static_cast<int>(variant)) + ';';
    });
    qt(baker, variants);
}

void orvaneBakerPreamble(void* baker, const QByteArray& preamble) {
    static const auto qt = qtEntry<void (*)(void*, const QByteArray&)>(BAKER_PREAMBLE);
    note(baker, [&](BakerInputs& in) { in.preamble = preamble; });
    qt(baker, preamble);
}

void orvaneBakerBatchable(void* baker, int location) {
    static const auto qt = qtEntry<void (*)(void*, int)>(BAKER_BATCHABLE);
    note(baker, [&](BakerInputs& in) { in.batchableLocation = location; });
    qt(baker, location);
}

void orvaneBakerPerTarget(void* baker, bool enable) {
    static const auto qt = qtEntry<void (*)(void*, bool)>(BAKER_PER_TARGET);
    note(baker, [&](BakerInputs& in) { in.perTarget = enable; });
    qt(baker, enable);
}

void orvaneBakerSpirvOptions(void* baker, QShaderBaker::SpirvOptions options) {
    static const auto qt =
        qtEntry<void (*)(void*, QShaderBaker::SpirvOptions)>(BAKER_SPIRV_OPTIONS);
    note(baker, [&](BakerInputs& in) { in.spirvOptions = static_cast<int>(options.toInt()); });
    qt(baker, options);
}

QShader orvaneBakerBake(void* baker) {
    static const auto qt = qtEntry<QShader (*)(void*)>(BAKER_BAKE);
    QString folder;
    // Stays empty when the cache does not apply, which sends the bake straight to Qt.
    std::optional<BakerInputs> inputs;
    {
        // Folder and inputs are copied under one lock, and hashing, file access and baking then
        // run without it, so a slow bake does not block other bakers. A folder change after this
        // point does not affect this bake.
        auto& s = state();
        const std::lock_guard lock(s.mutex);
        folder = s.folder;
        const auto found = s.bakers.find(baker);
        if (!folder.isEmpty() && found != s.bakers.end() && found->second.fromString)
            inputs = found->second;
    }
    if (!inputs) return qt(baker);
    const QString path =
        QDir(folder).filePath(QString::fromLatin1(keyOf(*inputs)) + QStringLiteral(".qsb"));
    if (auto cached = readEntry(path)) return *cached;
    QShader shader = qt(baker);
    // An invalid result is not stored, so a failed bake is tried again next time. A failed write
    // is only logged, and the caller still gets its shader.
    if (shader.isValid()) writeEntry(folder, path, shader);
    return shader;
}

namespace orvane::platform {

void enableBakedShaderCache(const QString& folder) {
    auto& s = state();
    const std::lock_guard lock(s.mutex);
    s.folder = folder;
}

// Only builds the path; the folder is created when the first entry is written.
QString defaultBakedShaderCacheFolder() {
    return QDir(QStandardPaths::writableLocation(QStandardPaths::CacheLocation))
        .filePath(QStringLiteral("baked-shaders"));
}

}  // namespace orvane::platform
