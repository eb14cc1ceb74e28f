/*
 * Holds the expected outcome of a run over the fixture shop as literal data: the log, the
 * generator names and the generator values. The log and the values sit in function-local statics
 * and are handed out by reference, while the names are a list at namespace scope. The three have
 * to agree with each other and with the fixture scripts: a GEN_% generator added to both schemas
 * needs a line in the log, a name in the list and a value in the map.
 */
#include "tests/transfer/FixtureRun.h"

#include "tests/support/Server.h"

namespace transfertest {

// Rows come in the order they were inserted, which is not always the order
// of their keys (TUSERS, TGOODSGROOP). Generator names are read from a
// CHAR column (31 characters long on Firebird 3, 63 on 4 and later) and
// keep its trailing blanks.
const std::vector<LogLine>& fixtureRunLog()
{
    // LogLine compares both text and level, so an entry has to match the run to the last
    // character, the blank that ends the generators' heading included. Headings, the switching of
    // the check and the closing line stand at level 0, the other lines at 1. Six users give three
    // lines each, which with heading and result makes 6 * 3 + 2 = 20 lines. The groups come as 3,
    // 4, 1, 2, 5, 6, between the lines that turn the check off and on. Being local, the list is
    // built at the first call, and its calls of paddedGeneratorName wait until then.
    static const std::vector<LogLine> lines {
        { "Перенос таблицы пользователей:", 0 },
        { "Перенос пользователя ADMIN", 1 },
        { "Привязка пользователя к роли", 1 },
        { "Установка параметров пользователя", 1 },
        { "Перенос пользователя kassir1", 1 },
        { "Привязка пользователя к роли", 1 },
        { "Установка параметров пользователя", 1 },
        { "Перенос пользователя kassir2", 1 },
        { "Привязка пользователя к роли", 1 },
        { "Установка параметров пользователя", 1 },
        { "Перенос пользователя sklad_2", 1 },
        { "Привязка пользователя к роли", 1 },
        { "Установка параметров пользователя", 1 },
        { "Перенос пользователя manager$", 1 },
        { "Привязка пользователя к роли", 1 },
        { "Установка параметров пользователя", 1 },
        { "Перенос пользователя Stazher", 1 },
        { "Привязка пользователя к роли", 1 },
        { "Установка параметров пользователя", 1 },
        { "ОК", 1 },

        { "Подготовка таблицы TUNITS", 0 },
        { "Перенос записи: 1", 1 },
        { "Перенос записи: 2", 1 },
        { "Перенос записи: 3", 1 },
        { "Перенос записи: 4", 1 },
        { "Перенос записи: 6", 1 },
        { "ОК", 1 },
        { "Подготовка таблицы TWARRANTY", 0 },
        { "Перенос записи: 1", 1 },
        { "Перенос записи: 2", 1 },
        { "Перенос записи: 3", 1 },
        { "ОК", 1 },
        { "Подготовка таблицы TPERSON", 0 },
        { "Перенос записи: 1", 1 },
        { "Перенос записи: 2", 1 },
        { "Перенос записи: 3", 1 },
        { "Перенос записи: 12", 1 },
        { "ОК", 1 },

        { "Перенос таблицы TGOODSGROOP:", 0 },
        { "Отключение проверки", 0 },
        { "Перенос группы 3", 1 },
        { "Перенос группы 4", 1 },
        { "Перенос группы 1", 1 },
        { "Перенос группы 2", 1 },
        { "Перенос группы 5", 1 },
        { "Перенос группы 6", 1 },
        { "Включение проверки", 0 },
        { "ОК", 1 },
        { "Перенос таблицы TGOODS:", 0 },
        { "Перенос товара 1", 1 },
        { "Перенос товара 2", 1 },
        { "Перенос товара 3", 1 },
        { "Перенос товара 4", 1 },
        { "Перенос товара 5", 1 },
        { "Перенос товара 6", 1 },
        { "Перенос товара 7", 1 },
        { "Перенос товара 8", 1 },
        { "Перенос товара 9", 1 },
        { "Перенос товара 10", 1 },
        { "Перенос товара 11", 1 },
        { "ОК", 1 },

        { "Подготовка таблицы TSTORE", 0 },
        { "Перенос записи: 1", 1 },
        { "Перенос записи: 2", 1 },
        { "Перенос записи: 3", 1 },
        { "ОК", 1 },

        { "Перенос таблицы TDOCUMTITLES:", 0 },
        { "Перенос документа 1", 1 },
        { "Перенос документа 2", 1 },
        { "Перенос документа 3", 1 },
        { "Перенос документа 4", 1 },
        { "Перенос документа 5", 1 },
        { "Перенос документа 6", 1 },
        { "Перенос документа 7", 1 },
        { "Перенос документа 8", 1 },
        { "Перенос документа 9", 1 },
        { "Перенос документа 10", 1 },
        { "Перенос документа 11", 1 },
        { "Перенос документа 12", 1 },
        { "ОК", 1 },

        { "Подготовка таблицы TDOCUMCONTENT", 0 },
        { "Перенос записи: 1", 1 },
        { "Перенос записи: 2", 1 },
        { "Перенос записи: 3", 1 },
        { "Перенос записи: 4", 1 },
        { "Перенос записи: 5", 1 },
        { "ОК", 1 },
        { "Подготовка таблицы TPACK", 0 },
        { "Перенос записи: 1", 1 },
        { "Перенос записи: 2", 1 },
        { "Перенос записи: 3", 1 },
        { "ОК", 1 },
        { "Подготовка таблицы TPAYMENTS", 0 },
        { "Перенос записи: 1", 1 },
        { "Перенос записи: 2", 1 },
        { "Перенос записи: 3", 1 },
        { "ОК", 1 },
        { "Подготовка таблицы TCONTRACT", 0 },
        { "Перенос записи: 1", 1 },
        { "Перенос записи: 2", 1 },
        { "ОК", 1 },

        { "Подкотовка таблицы товаров:", 0 },
        { "Установка значения состояния товара...", 1 },
        { "ОК", 1 },
        { "Подготовка таблицы документов:", 0 },
        { "Установка значения типов расчета...", 1 },
        { "ОК", 1 },

        { "Установка значений генераторов ", 0 },
        { "Установка " + testsupport::paddedGeneratorName("GEN_TUSERS_ID"), 1 },
        { "Установка " + testsupport::paddedGeneratorName("GEN_TUNITS_ID"), 1 },
        { "Установка " + testsupport::paddedGeneratorName("GEN_TWARRANTY_ID"), 1 },
        { "Установка " + testsupport::paddedGeneratorName("GEN_TPERSON_ID"), 1 },
        { "Установка " + testsupport::paddedGeneratorName("GEN_TGOODSGROOP_ID"), 1 },
        { "Установка " + testsupport::paddedGeneratorName("GEN_TGOODS_ID"), 1 },
        { "Установка " + testsupport::paddedGeneratorName("GEN_TSTORE_ID"), 1 },
        { "Установка " + testsupport::paddedGeneratorName("GEN_TDOCUMTITLES_ID"), 1 },
        { "Установка " + testsupport::paddedGeneratorName("GEN_TDOCUMCONTENT_ID"), 1 },
        { "Установка " + testsupport::paddedGeneratorName("GEN_TPACK_ID"), 1 },
        { "Установка " + testsupport::paddedGeneratorName("GEN_TPAYMENTS_ID"), 1 },
        { "Установка " + testsupport::paddedGeneratorName("GEN_TCONTRACT_ID"), 1 },
        { "Установка " + testsupport::paddedGeneratorName("GENXDOC"), 1 },
        { "ОК", 1 },

        { "ОПЕРАЦИЯ УСПЕШНО ЗАВЕРШЕНА!", 0 },
    };
    // The reference goes to the one list that callers share, so a test that expects a different
    // log has to alter a copy.
    return lines;
}

// Names stand unpadded here, though the log shows them with trailing blanks. GENXDOC belongs
// because the underscore in a LIKE pattern such as 'GEN_%' stands for any one character: X takes
// its place and DOC falls to the percent sign. The header's extern declaration gives this const
// external linkage. It is built in no fixed order against the globals of other files, so their
// static initialisers must not read it.
const QStringList fixtureGeneratorNames { "GEN_TUSERS_ID", "GEN_TUNITS_ID", "GEN_TWARRANTY_ID",
    "GEN_TPERSON_ID", "GEN_TGOODSGROOP_ID", "GEN_TGOODS_ID", "GEN_TSTORE_ID", "GEN_TDOCUMTITLES_ID",
    "GEN_TDOCUMCONTENT_ID", "GEN_TPACK_ID", "GEN_TPAYMENTS_ID", "GEN_TCONTRACT_ID", "GENXDOC" };

// The old values added to new generators that stood at 0. SEQ_EXPORT is no
// "GEN_%" name and GEN_TUSERSCONFIG_ID exists in the new database only: the
// first is not there, the second stays at 0.
const std::map<QString, std::int64_t>& generatorsAfterFixtureRun()
{
    // The values follow the old generators, not the copied keys: goods end at key 11 but their
    // generator at 1500, and the warranty generator stays at 0 though rows 1 to 3 are copied. The
    // payments value lies above the 32-bit limit of 2147483647; cut to 32 bits it would turn into
    // -1294967296 and the comparison would show it. generatorValues returns the same map type with
    // trimmed names, and equal maps need equal sets of keys, so a generator that stays at 0 needs
    // its entry too.
    static const std::map<QString, std::int64_t> values {
        { "GEN_TUSERS_ID", 8 },
        { "GEN_TUNITS_ID", 6 },
        { "GEN_TWARRANTY_ID", 0 },
        { "GEN_TPERSON_ID", 12 },
        { "GEN_TGOODSGROOP_ID", 6 },
        { "GEN_TGOODS_ID", 1500 },
        { "GEN_TSTORE_ID", 3 },
        { "GEN_TDOCUMTITLES_ID", 12 },
        { "GEN_TDOCUMCONTENT_ID", 25 },
        { "GEN_TPACK_ID", 3 },
        { "GEN_TPAYMENTS_ID", 3000000000LL },
        { "GEN_TCONTRACT_ID", 2 },
        { "GENXDOC", 42 },
        { "GEN_TUSERSCONFIG_ID", 0 },
    };
    return values;
}

} // namespace transfertest
