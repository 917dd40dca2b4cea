/*
 * Without a model code (0) the channel code decides; otherwise the model table does.
 */
#include "common/TwoChannelSource.h"

#include "common/ModelTable.h"

bool IsTwoChannelSource(int modelCode, int channelCode)
{
    if (modelCode == 0)
        return channelCode == CHANNEL_FRONT_AND_REAR;
    return ModelHasRearCamera(modelCode);
}
