/*
 * Reads and writes the particle emitter file and passes its definitions to the particle manager.
 * ReadParticleFile splits every line into blank-separated fields and checks the header. It then
 * walks each emitter line with a FieldCursor that ParseEmitter drives field by field.
 * WriteParticleFile prints the same layout back, so a file it writes reads in again.
 */
#include "Render/ParticleFile.h"

#include "Render/PParticleManager.h"
#include "Render/RenderLog.h"
#include "core/DataLines.h"
#include "core/PDataFile.h"
#include "core/PDataFileWriter.h"
#include "core/PTextReader.h"
#include "core/PTokenizer.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <sstream>

const char* const kParticleFile = "Data\\Particles.txt";

namespace {

const char* const kHeaderLabel = "emitters";
const char* const kFieldSeparator = " ";
const size_t kHeaderFields = 2;
const size_t kEmitterFields = 17;
// The flag is stored in a uint8_t, so this range check keeps the cast in ParseEmitter lossless.
const int kLargestFlag = 255;

std::vector<std::string> SplitAtBlanks(const std::string& line)
{
    std::vector<std::string> fields;
    CPTokenizer tokenizer(line, kFieldSeparator, false);
    std::string field;
    while (tokenizer.NextToken(field)) {
        // Empty tokens are dropped, so a run of blanks counts as one separator, and leading or
        // trailing blanks add no fields.
        if (!field.empty()) fields.push_back(field);
    }
    return fields;
}

// Takes the fields of one line in order; the first value that is not a
// number of its kind marks the whole line bad.
class FieldCursor {
public:
    explicit FieldCursor(const std::vector<std::string>& fields) : m_fields(fields), m_next(0), m_bad(false) {}

    // There is no bounds check: the caller must first make sure the line holds as many fields as
    // will be taken, as ReadParticleFile does with kEmitterFields before calling ParseEmitter.
    std::string Name() { return m_fields[m_next++]; }
    float Real()
    {
        float value = 0.0f;
        if (!ParseFloatField(m_fields[m_next++], value)) m_bad = true;
        return value;
    }
    int Whole(int lowest, int highest)
    {
        int value = 0;
        // A value outside lowest..highest is still returned as parsed, but it marks the line bad.
        if (!ParseIntField(m_fields[m_next++], value) || value < lowest || value > highest) m_bad = true;
        return value;
    }
    D3DXVECTOR3 Triple()
    {
        const float x = Real();
        const float y = Real();
        const float z = Real();
        return D3DXVECTOR3(x, y, z);
    }
    bool IsBad() const { return m_bad; }

private:
    const std::vector<std::string>& m_fields;
    size_t m_next;
    bool m_bad;
};

// The order of these calls is the file's field order. A bad value does not stop the walk, so the
// caller checks IsBad after the whole line.
NamedEmitter ParseEmitter(FieldCursor& fields)
{
    NamedEmitter emitter;
    EmitterDefinition& definition = emitter.definition;
    emitter.name = fields.Name();
    definition.firstScalar = fields.Real();
    definition.secondScalar = fields.Real();
    definition.direction = fields.Triple();
    definition.speed = fields.Real();
    definition.acceleration = fields.Triple();
    definition.thirdScalar = fields.Real();
    definition.flag = static_cast<uint8_t>(fields.Whole(0, kLargestFlag));
    definition.particleName = fields.Name();
    definition.coneAngle = static_cast<int32_t>(fields.Whole(INT_MIN, INT_MAX));
    definition.spread = fields.Triple();
    return emitter;
}

std::string EmitterFault(const std::string& path, long emitter, const std::string& fault)
{
    std::ostringstream text;
    text << path << ", emitter " << emitter << ": " << fault;
    return text.str();
}

std::string Real(float value)
{
    char text[32];
    // Nine significant digits are enough for a float to read back as the same value.
    std::snprintf(text, sizeof(text), "%.9g", value);
    return text;
}

std::string Triple(const D3DXVECTOR3& value)
{
    return Real(value.x) + " " + Real(value.y) + " " + Real(value.z);
}

} // namespace

bool ReadParticleFile(const std::string& path, std::vector<NamedEmitter>& emitters, std::string& error)
{
    emitters.clear();
    CPDataFile file(path, false);
    error.clear();
    // A file that cannot be loaded leaves error empty, which LoadParticleDefinitions takes as no
    // fault.
    if (FAILED(file.Load())) return false;
    CPTextReader reader(file.GetData(), file.GetDataSize());
    std::vector<std::vector<std::string>> lines;
    std::string line;
    while (reader.ReadLine(line)) lines.push_back(SplitAtBlanks(line));
    if (lines.empty() || lines[0].size() != kHeaderFields || lines[0][0] != kHeaderLabel) {
        error = path + ": no \"emitters <count>\" header";
        return false;
    }
    FieldCursor header(lines[0]);
    header.Name();
    // The largest count allowed is the number of lines after the header, so the loop below never
    // indexes past lines. For example, "emitters 3" followed by two lines is rejected. Lines
    // beyond the count are ignored.
    const int count = header.Whole(0, static_cast<int>(std::min<size_t>(lines.size() - 1, INT_MAX)));
    if (header.IsBad()) {
        error = path + ": the emitter count is not between 0 and the lines that follow";
        return false;
    }
    std::vector<NamedEmitter> read;
    for (int index = 1; index <= count; ++index) {
        if (lines[index].size() != kEmitterFields) {
            error = EmitterFault(path, index, "an emitter needs 17 fields");
            return false;
        }
        FieldCursor fields(lines[index]);
        read.push_back(ParseEmitter(fields));
        if (fields.IsBad()) {
            error = EmitterFault(path, index, "a value is not a number of its kind");
            return false;
        }
    }
    // emitters is filled only once every line has parsed, so any failure leaves it empty.
    emitters.swap(read);
    return true;
}

HRESULT WriteParticleFile(const std::string& path, const std::vector<NamedEmitter>& emitters)
{
    std::ostringstream text;
    // A name containing a blank would split into extra fields and fail the field-count check when
    // read back.
    text << kHeaderLabel << " " << emitters.size() << "\r\n";
    for (const NamedEmitter& emitter : emitters) {
        const EmitterDefinition& definition = emitter.definition;
        text << emitter.name << " " << Real(definition.firstScalar) << " " << Real(definition.secondScalar) << " "
             << Triple(definition.direction) << " " << Real(definition.speed) << " "
             << Triple(definition.acceleration) << " " << Real(definition.thirdScalar) << " "
             << static_cast<int>(definition.flag) << " " << definition.particleName << " " << definition.coneAngle
             << " " << Triple(definition.spread) << "\r\n";
    }
    const std::string bytes = text.str();
    CPDataFileWriter writer(path, false);
    writer.Write(bytes.data(), bytes.size());
    return writer.Save();
}

std::vector<NamedEmitter> LoadParticleDefinitions(CPParticleManager& manager)
{
    std::vector<NamedEmitter> emitters;
    std::string error;
    if (!ReadParticleFile(kParticleFile, emitters, error)) {
        // emitters is empty here, so a failed read enters nothing in the manager and answers an
        // empty list.
        if (!error.empty()) GetRenderLog().Report("%s", error.c_str());
        return emitters;
    }
    for (const NamedEmitter& emitter : emitters) manager.AddEmitterDefinition(emitter.name, emitter.definition);
    return emitters;
}
