/*
 * Runs the library's in-memory split on a byte copy of the input and turns its status into a
 * result. The output object hands the library's buffer back on each return path.
 */
#include "mp4_splitter.h"

#include "mp4_decrypt_bindings.h"
#include "mp4_native_output.h"

#include <vector>

SplitMemoryResult Mp4Splitter::splitMemory(const QByteArray& input) {
    const Mp4SplitMemoryFn split = Mp4DecryptBindings::mp4SplitMemory();
    Mp4NativeOutput output(Mp4DecryptBindings::mp4FreeBuffer());

    const std::vector<uint8_t> buffer(input.cbegin(), input.cend());
    const int32_t status = split(buffer.data(), buffer.size(), output.addressCell(), output.lengthCell(), 0);
    if (status != 0)
        return SplitMemoryResult::fromErrorCode(status);
    QByteArray data = output.copy();
    // A zero status with no bytes still counts as a failure, reported as code 4.
    if (data.isEmpty())
        return SplitMemoryResult::failed(4, QStringLiteral("No output data generated"));
    return SplitMemoryResult::succeeded(std::move(data));
}
