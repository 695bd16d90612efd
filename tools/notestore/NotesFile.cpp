#include "NotesFile.h"

#include <fstream>
#include <iterator>
#include <memory>

#include <thrift/protocol/TBinaryProtocol.h>
#include <thrift/transport/TBufferTransports.h>

namespace notestore {

namespace {

using apache::thrift::protocol::TBinaryProtocol;
using apache::thrift::transport::TMemoryBuffer;

constexpr uint32_t kMaxFileBytes = 256u << 20;

}  // namespace

bool writeNotesFile(const std::string& path, const std::vector<edam::Note>& notes, std::string* error)
{
    try {
        edam::NoteList list;
        list.startIndex = 0;
        list.totalNotes = static_cast<int32_t>(notes.size());
        list.notes = notes;
        auto buffer = std::make_shared<TMemoryBuffer>();
        TBinaryProtocol protocol(buffer);
        list.write(&protocol);
        const std::string bytes = buffer->getBufferAsString();
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        out.close();
        if (!out) {
            *error = "cannot write " + path;
            return false;
        }
        return true;
    } catch (const std::exception& e) {
        *error = e.what();
        return false;
    }
}

bool readNotesFile(const std::string& path, std::vector<edam::Note>* notes, std::string* error)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        *error = "cannot read " + path;
        return false;
    }
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.empty() || bytes.size() > kMaxFileBytes) {
        *error = path + ": not a notes file";
        return false;
    }
    try {
        auto buffer = std::make_shared<TMemoryBuffer>(reinterpret_cast<uint8_t*>(bytes.data()),
                                                      static_cast<uint32_t>(bytes.size()));
        TBinaryProtocol protocol(buffer);
        protocol.setStringSizeLimit(static_cast<int32_t>(bytes.size()));
        protocol.setContainerSizeLimit(static_cast<int32_t>(bytes.size()));
        edam::NoteList list;
        list.read(&protocol);
        *notes = std::move(list.notes);
        return true;
    } catch (const std::exception& e) {
        *error = path + ": not a notes file (" + e.what() + ")";
        return false;
    }
}

}  // namespace notestore
