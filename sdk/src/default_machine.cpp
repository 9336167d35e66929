#include "machine_setup.h"

namespace tvlo {
namespace {

// Board 0: a 16-input board whose sensors are not configured yet (map A 0).
BoardSetup SixteenInputBoard()
{
    BoardSetup board; // the profile's defaults describe this board
    board.profile.coreTemp = 58;
    board.profile.boardTemp = 41;
    return board;
}

// Board 1: the 4-input model with temperature and fan rows.
BoardSetup FourInputBoard()
{
    BoardSetup board;
    BoardProfile& p = board.profile;
    p.slot = 5;
    p.deviceId = 0x0310;
    p.subId = 0x0002;
    p.boardType = 0x58511974;
    p.serial = "SN0417";
    p.revision = 1;
    p.videoInputs = 4;
    p.audioInputs = 4;
    p.audioOutPorts = 0;
    p.sensors = 4;
    p.relays = 4;
    p.encoders = 4;
    p.spotMonitors = 0;
    p.firmware = {3, 1, 0, 0, 2208, 2025, 11, 20, 1, 2, {0, 0}};
    p.videoPresent = 0x7;
    p.sensorMapA = 0xF;
    p.coreTemp = 63;
    p.boardTemp = 45;
    return board;
}

// Board 2: a 32-input board.
BoardSetup ThirtyTwoInputBoard()
{
    BoardSetup board;
    BoardProfile& p = board.profile;
    p.slot = 7;
    p.deviceId = 0x0250;
    p.subId = 0x0003;
    p.boardType = 0x18A20020;
    p.serial = "SN1032";
    p.revision = 3;
    p.videoInputs = 32;
    p.audioInputs = 32;
    p.sensors = 16;
    p.relays = 16;
    p.encoders = 32;
    p.spotMonitors = 2;
    p.firmware = {5, 3, 0, 0, 5012, 2026, 5, 14, 2, 0, {0, 0}};
    p.videoPresent = 0x0FFFFFFF;
    p.sensorMapA = 0xFFFF;
    p.coreTemp = 55;
    p.boardTemp = 39;
    return board;
}

} // namespace

MachineSetup DefaultMachine()
{
    MachineSetup setup;
    setup.boards = {SixteenInputBoard(), FourInputBoard(), ThirtyTwoInputBoard()};
    setup.livelyActivity = true;
    return setup;
}

} // namespace tvlo
