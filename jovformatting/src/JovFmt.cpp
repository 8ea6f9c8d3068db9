/*
 * Runs one print job from model choice to finished file. Initial picks a laser setting and a layer
 * generator for the model and opens the job in the container; until it succeeds, the calls that
 * need that pair do nothing or report failure. The resin calls copy a power row into resin_, which
 * the laser setting was given by pointer, and then send the derived values to the container.
 * Layers go through the generator, which compresses and writes them and adds up the compressed
 * size that GenerateFile passes on at the end.
 */
#include "JovFmt.h"

#include "LayerGenerators.h"
#include "ModelNames.h"
#include "jovresinsettings/JovResinSettings.h"

namespace JovFormatting {

// Gives resin_ a one-entry row first, then tries to replace it with the first E1 row at 0.1 for
// the default model. If that lookup fails, powerRowCount becomes 0 while the one-entry row stays.
// No laser setting or generator exists until Initial.
JovFmt::JovFmt(IJobContainer& container) : container_(container) {
    resin_.powerRow = {1};
    resin_.powerRowCount = 1;
    Set_printertype(std::string(kZerinUltrafine).c_str());
    int count = 0;
    const int* row = GetPowerTable_By_Idx("E1", 0, 0.1, 0, 0, &count);
    LookUp("E1", row, count, 0.1f, 0, get_qualityindex("E1", 0, 0.1f, 0));
}

// The generator refers to the laser setting: release it first.
JovFmt::~JovFmt() {
    generator_.reset();
}

// Builds the new pair in locals and moves it into the members only once the container has accepted
// the job. An unknown model returns before Set_printertype, so it leaves the resin library's model
// unchanged.
bool JovFmt::Initial(const std::string& model, int headerFlag, int dcfOff, int layerCount,
                     int jobValue3, int jobValue5, int jobValue6, int jobValue7,
                     const std::string& /*materialCode*/, int modelValue, float heightValue,
                     int infoQuality, const std::string& toolVersion, const std::string& infoText,
                     const std::string& versionText) {
    // The resin settings library keeps its model when it does not know the
    // name; only the names below are known to both.
    std::unique_ptr<LaserSettingBase> laser;
    // Declared after laser on purpose: locals are destroyed in reverse order, so on a failed
    // return the generator goes before the laser setting it points to.
    std::unique_ptr<GenerateLayerBase> generator;
    if (model == kZerin10A) {
        // Kept under its concrete type for the generator's constructor. Moving it into laser later
        // changes only the owner, not the object's address, so the generator's pointer stays
        // valid.
        auto l = std::make_unique<LaserSettingZ10A>(&resin_);
        generator = std::make_unique<GenerateLayerZ10A>(container_, l.get(), layerCount);
        laser = std::move(l);
    } else if (IsZerinUltrafineFamily(model)) {
        auto l = std::make_unique<LaserSettingZUF>(&resin_);
        generator = std::make_unique<GenerateLayerZUF>(container_, l.get());
        laser = std::move(l);
    } else if (model == kArvo120vR) {
        auto l = std::make_unique<LaserSettingArvo120vR>(&resin_);
        generator = std::make_unique<GenerateLayerArvo120vR>(container_, l.get());
        laser = std::move(l);
    } else if (model == kArvo150vR) {
        auto l = std::make_unique<LaserSettingArvo150vR>(&resin_);
        generator = std::make_unique<GenerateLayerArvo150vR>(container_, l.get(), layerCount);
        laser = std::move(l);
    } else {
        return false;
    }
    Set_printertype(model.c_str());
    // The laser setting was made before the model switch; load it again now
    // that the current row is the one of this job.
    laser->LoadPowerTable();
    // A job the container refuses (a layer count it cannot hold) fails here,
    // and the previous laser setting and generator stay.
    const std::string qualityWord = generator->GetQualityWord(infoQuality);
    // Any result other than 0 is a refusal. The quality word has to come from the new generator,
    // as the member may still hold the previous job's or be null.
    if (container_.Create(toolVersion, std::string(kInfoText), infoText, versionText, headerFlag,
                          layerCount, jobValue5, jobValue6, jobValue7, dcfOff, model, jobValue3,
                          heightValue, infoQuality, qualityWord, modelValue) != 0) {
        return false;
    }
    // The generator is replaced first, so the previous one is destroyed while its laser setting
    // still exists. Swapping these two lines would leave it with a dangling pointer.
    generator_ = std::move(generator);
    laser_ = std::move(laser);
    generator_->ResetDcfTable();
    // The flag is inverted: dcfOff 0 lets SetDCFTable through, and any other value makes it ignore
    // tables for this job.
    dcfEnabled_ = dcfOff == 0;
    return true;
}

void JovFmt::SetFile(const std::u16string& path) {
    container_.SetFile(path);
}

void JovFmt::SetTempDir(const std::u16string& folder) {
    container_.SetTempDir(folder);
}

// Call it after Initial: values[2] is kept in the current generator, and the next Initial replaces
// that generator with one whose stlValue3 is 0. True means the arguments were passed on, not that
// the container accepted them.
bool JovFmt::SetSTL(const void* bytes, unsigned count, const float (&values)[9]) {
    if (bytes == nullptr || count == 0) return false;
    container_.SetSTL(bytes, count, values);
    if (generator_) generator_->stlValue3 = values[2];
    return true;
}

int JovFmt::SetProjectKey(const std::string& id, const std::string& key) {
    return container_.SetProjectKey(id, key);
}

// Stores a lookup result as the current row. A failed lookup only sets powerRowCount to 0; the
// row, name, height and quality of the last good one stay, so readers must check the count.
bool JovFmt::LookUp(const std::string& tableName, const int* row, int count, float layerHeight,
                    int qualityPosition, int qualityIndex) {
    if (row == nullptr || count <= 0) {
        resin_.powerRowCount = 0;
        return false;
    }
    // Copied, so resin_ does not depend on how long the library keeps the row it returned.
    resin_.powerRow.assign(row, row + count);
    resin_.powerRowCount = count;
    resin_.tableName = tableName;
    resin_.layerHeight = layerHeight;
    resin_.qualityPosition = static_cast<uint32_t>(qualityPosition);
    resin_.qualityIndex = qualityIndex;
    return true;
}

// Expects LookUp to have just filled resin_. Without a job it returns false, but the row stays in
// resin_, where the next Initial's LoadPowerTable can use it. The load must come before the power
// values are read, as they belong to the row loaded last.
bool JovFmt::SendPowerTable(const std::string& tableName, bool arvoFlag) {
    if (!laser_ || !generator_) return false;
    if (!laser_->LoadPowerTable()) return false;
    lastLayerHeight_ = static_cast<float>(resin_.layerHeight);
    int power[5] = {0, 0, 0, 0, 0};
    laser_->GetPowerValues(power[0], power[1], power[2], power[3], power[4]);
    container_.SetPowerTable(tableName, std::to_string(laser_->GetPowerValue()), power,
                             lastLayerHeight_, generator_->GetQualityWord(resin_.qualityIndex),
                             generator_->GetQualityFlag(resin_.qualityIndex), arvoFlag);
    // The material code (or material type) the row was looked up by.
    container_.SetMaterialID(resin_.tableName);
    return true;
}

// Two names are in play: lookupName finds the row and ends up as the material ID, while tableName
// is only the label sent with the power table.
bool JovFmt::SetResinByIndex(const std::string& tableName, const std::string& lookupName,
                             int resinPosition, float layerHeight, int qualityPosition,
                             bool arvoFlag) {
    int count = 0;
    const int* row = GetPowerTable_By_Idx(lookupName.c_str(), resinPosition, layerHeight,
                                          qualityPosition, 0, &count);
    if (!LookUp(lookupName, row, count, layerHeight, qualityPosition,
                get_qualityindex(lookupName, resinPosition, layerHeight, qualityPosition))) {
        return false;
    }
    return SendPowerTable(tableName, arvoFlag);
}

// A query only: resin_ and the container are left alone. An empty result means there is no such
// row, which keeps it apart from a quality index of 0.
std::optional<int> JovFmt::TableQuality(const std::string& lookupName, int resinPosition,
                                        float layerHeight, int qualityPosition) {
    int count = 0;
    const int* row = GetPowerTable_By_Idx(lookupName.c_str(), resinPosition, layerHeight,
                                          qualityPosition, 0, &count);
    if (row == nullptr || count <= 0) return std::nullopt;
    return get_qualityindex(lookupName, resinPosition, layerHeight, qualityPosition);
}

// Same flow as SetResinByIndex, but the row is found by material type and resin key. The material
// type becomes the material ID; the key is not stored.
bool JovFmt::SetResinByName(const std::string& tableName, const std::string& materialType,
                            const std::string& resinKey, float layerHeight, int qualityPosition,
                            bool arvoFlag) {
    int count = 0;
    const int* row = GetPowerTable_By_Str(materialType.c_str(), resinKey.c_str(), layerHeight,
                                          qualityPosition, 0, &count);
    if (!LookUp(materialType, row, count, layerHeight, qualityPosition,
                get_qualityindex2(materialType, resinKey, layerHeight, qualityPosition))) {
        return false;
    }
    return SendPowerTable(tableName, arvoFlag);
}

// The table is not copied, so it must stay alive and unchanged until the last layer has been
// generated or another table is set. Call it after Initial, which starts the job without one.
void JovFmt::SetDCFTable(const unsigned char* table, unsigned width, unsigned height) {
    if (dcfEnabled_ && generator_) {
        generator_->SetDcfTable(table, static_cast<int>(width), static_cast<int>(height));
    }
}

// Runs f under the mutex that the generator holds while it applies a layer's record and writes the
// layer, so a record is never changed halfway through a write. f must not take that mutex again,
// as std::mutex is not recursive. The result is 0 whether or not f ran.
template <typename F>
int JovFmt::WithRecordLock(F&& f) {
    if (!laser_ || !generator_) return 0;
    std::lock_guard<std::mutex> lock(generator_->WriteMutex());
    f(*laser_);
    return 0;
}

int JovFmt::AddPrintParameter(const FirstListRecord& r) {
    return WithRecordLock([&](LaserSettingBase& l) { l.AddPrintParameter(r); });
}
int JovFmt::AddPrintParameterDLP(const SecondListRecord& r) {
    return WithRecordLock([&](LaserSettingBase& l) { l.AddPrintParameterDLP(r); });
}
int JovFmt::AddPrintParameterLSU(const LsuRecord& r) {
    return WithRecordLock([&](LaserSettingBase& l) { l.AddPrintParameterLSU(r); });
}
int JovFmt::AddPrintParameterAV120vR(const SecondListRecord& r) {
    return WithRecordLock([&](LaserSettingBase& l) { l.AddPrintParameterAV120vR(r); });
}
int JovFmt::AddPrintParameterAV150vR(const Av150Values& v) {
    return WithRecordLock([&](LaserSettingBase& l) { l.AddPrintParameterAV150vR(v); });
}
int JovFmt::SetPrintParameter(const FirstListRecord& r) {
    return WithRecordLock([&](LaserSettingBase& l) { l.SetPrintParameter(r); });
}
int JovFmt::SetPrintParameterDLP(const SecondListRecord& r) {
    return WithRecordLock([&](LaserSettingBase& l) { l.SetPrintParameterDLP(r); });
}
int JovFmt::SetPrintParameterLSU(const LsuRecord& r) {
    return WithRecordLock([&](LaserSettingBase& l) { l.SetPrintParameterLSU(r); });
}

// The plain form: the row factor comes from the laser setting, pixels are four bytes, and the
// layer is written before the call returns. The null laser setting means no layer record is
// applied. With width 50, height 100 and a row factor of 2, it needs 50 x 200 x 4 = 40000 bytes.
bool JovFmt::GenerateLayerData(int layer, int width, int height, const void* data,
                               unsigned byteCount, int extraBytes, bool invert,
                               ProgressCallback callback) {
    if (!generator_ || !laser_) return false;
    return generator_->GenerateLayerImage(width, height * laser_->GetRowFactor(), layer,
                                          static_cast<const unsigned char*>(data), byteCount,
                                          extraBytes, invert, callback, nullptr, nullptr);
}

// Here the caller supplies the row factor, and the laser setting is passed along so that the
// layer's record is applied just before the write. firstDrawnRow and lastDrawnRow count rows after
// the factor is applied. A false return leaves the ticket uncommitted, and later layers may be
// waiting for it.
bool JovFmt::GenerateLayer(int layer, int width, int height, const void* data, unsigned byteCount,
                           int extraBytes, bool invert, ProgressCallback callback,
                           ILowResoSwitch* framework, int rowFactor, WriteTurns* turns,
                           uint64_t ticket, std::atomic<int>* writeFailures, int pixelBytes,
                           int firstDrawnRow, int lastDrawnRow, bool dataWritable) {
    if (!generator_ || !laser_) return false;
    return generator_->GenerateLayerImage(
        width, height * rowFactor, layer, static_cast<const unsigned char*>(data), byteCount,
        extraBytes, invert, callback, laser_.get(), framework, turns, ticket, writeFailures,
        pixelBytes, firstDrawnRow, lastDrawnRow, dataWritable);
}

double JovFmt::GetPrintTime() {
    return generator_ ? generator_->GetPrintTime() : 0.0;
}

double JovFmt::GetResinConsumption() {
    return laser_ ? laser_->GetResinConsumption() : 0.0;
}

// Call it only after every layer's write step has run: compressedTotal grows there, under the
// write lock, and is read here without it. Returns -1 when there is no job.
int JovFmt::GenerateFile() {
    if (!generator_ || !laser_) return -1;
    const double printTime = GetPrintTime();
    return container_.GenerateFile(printTime, GetResinConsumption(), generator_->compressedTotal);
}

// Closes only the container's job. The generator and laser setting stay until the next Initial or
// the destructor, so the print time and resin figures can still be asked for.
int JovFmt::Close() {
    return container_.Close();
}

}  // namespace JovFormatting
