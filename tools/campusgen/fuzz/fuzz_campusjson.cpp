// SPDX-License-Identifier: MIT
// campus.json reader on arbitrary bytes: a model or a reason, never a crash; a model it
// accepts writes back to bytes it accepts again.
#include "tools/campusgen/campusmodel.h"

#include <QByteArray>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    QString error;
    const std::optional<qvn::campus::CampusModel> model = qvn::campus::CampusModel::fromJson(bytes, &error);
    if (!model) {
        if (error.isEmpty())
            std::abort(); // a refusal always says why
        return 0;
    }
    const std::optional<qvn::campus::CampusModel> again
        = qvn::campus::CampusModel::fromJson(model->toJson(), &error);
    if (!again || !(again->data() == model->data()))
        std::abort();
    (void)model->gridPoints(model->buildings().isEmpty() ? QString() : model->buildings().first().code, 1.0);
    return 0;
}
