// The serial layer's string table entries.
#include "server/serial/serialstrings.h"

#include "platform/framework/strings.h"

void registerSerialStrings()
{
    tidewire::addStrings({
        {23201, "%s:\nConfiguration file not found.\nDefault Parameters Assumed."},
        {23202, "%s:\nError loading the parameters file.\nDefault Parameters Assumed."},
        {23203, "%s:\nError saving the parameters file."},
        {23204, "The selected COM port is either not supported\nor is being used by another "
                "application.\nPlease select another port."},
        {23209, "Unknown Name"},
        {23210, "No Error"},
        {23211, "%1:\nThe selected COM port is either not supported\nor is being used by another "
                "application.\nPlease select another port."},
        {23212, "%1:\nBreak Detect !"},
        {23213, "%1:\nRx Timeout !"},
        // Codes 4, 5, 6 and 12 are never raised here; their texts only name the code.
        {23214, "%1:\nSerial Error 4 !"},
        {23215, "%1:\nSerial Error 5 !"},
        {23216, "%1:\nSerial Error 6 !"},
        {23217, "%1:\nFrame Error !"},
        {23218, "%1:\nParity Error !"},
        {23219, "%1:\nOverrun Error !"},
        {23220, "%1:\nRx Buffer Overflow !"},
        {23221, "%1:\nTx Buffer Full !"},
        {23222, "%1:\nSerial Error 12 !"},
        {23223, "%1:\nI/O Error !"},
        {23224, "%1:\nMode Error ! (request mode not supported)"},
        {23228, "unknown.cfg"},
        // The rate table. The dialog offers "57600", so the table says "57600" (and not 56000).
        {23229, "110"},
        {23237, "300"},
        {23238, "600"},
        {23239, "1200"},
        {23240, "2400"},
        {23241, "4800"},
        {23242, "9600"},
        {23243, "14400"},
        {23244, "19200"},
        {23245, "38400"},
        {23246, "57600"},
        {23247, "128000"},
        {23248, "256000"},
        // Rates of today's adapters: 115200, the usual console rate, and three above 256000.
        {23249, "115200"},
        {23250, "230400"},
        {23251, "460800"},
        {23252, "921600"},
    });
}

QString serialString(UINT id)
{
    static const bool registered = (registerSerialStrings(), true);
    (void)registered;
    return tidewire::loadString(id);
}
