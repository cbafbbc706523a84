// Esperas de las pruebas con ventanas y con el navegador: se espera, con el
// ciclo de eventos andando, hasta que algo se cumpla; si no se cumple a
// tiempo, la prueba falla en gtest. Las QTRY_* de QTest, fuera de su propio
// corredor, solo salen de la función sin marcar nada: una espera vencida
// pasaba por buena. Por eso quedan prohibidas aquí.
#pragma once

#include <gtest/gtest.h>

#include <QTest>

#define ESPERAR_HASTA(condicion, milisegundos)                                                     \
    ASSERT_TRUE(QTest::qWaitFor([&]() { return static_cast<bool>(condicion); }, (milisegundos))) \
        << "no se cumplió a tiempo: " #condicion
#define ESPERAR(condicion) ESPERAR_HASTA(condicion, 5000)

#undef QTRY_VERIFY
#undef QTRY_VERIFY_WITH_TIMEOUT
#undef QTRY_COMPARE
#undef QTRY_COMPARE_WITH_TIMEOUT
#undef QTRY_VERIFY2
#undef QTRY_VERIFY2_WITH_TIMEOUT
#pragma GCC poison QTRY_VERIFY QTRY_VERIFY_WITH_TIMEOUT QTRY_COMPARE QTRY_COMPARE_WITH_TIMEOUT QTRY_VERIFY2 QTRY_VERIFY2_WITH_TIMEOUT
