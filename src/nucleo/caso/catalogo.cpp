/*
 * Holds the fixed description of every case field in one constexpr table ordered by page and
 * index: title, group, type, initial text, enabled flag, model cell, unit and help. Small side
 * tables sit beside it for box headers, subpages, limit warnings, group sums, loan terms,
 * enablements and first fields. Compile-time asserts check the orderings the lookups depend on;
 * page slicing and key lookups use binary search, and the rest scan linearly. Titles shown to the
 * user are built from a field's neighbours. Runs of equal titles get column labels, loan columns
 * or a year, and a title still repeated on the page gets its group appended.
 */
#include "nucleo/caso/catalogo.h"

#include <algorithm>
#include <iterator>
#include <string_view>
#include <utility>

namespace cereza {

namespace {

// Short aliases keep each row readable; the table uses only these three type values.
constexpr TipoCampo kLlano = TipoCampo::Llano;
constexpr TipoCampo kPct = TipoCampo::Porcentaje;
constexpr TipoCampo kPctDec = TipoCampo::PorcentajeDecimal;

// Títulos de sección que se repiten.
constexpr const char* kModulo = " Módulo de plantación";
// Leading spaces are part of the text and stay in the table. Comparisons use the full text;
// Titulo_Completo trims a group with Recortar only when it appends it.
constexpr const char* kProductos = " Productos";
constexpr const char* kInsumos = " Insumos";
constexpr const char* kMejoras = "Mejoras";
constexpr const char* kEquipoChacra = "Equipamiento de chacra (*)";
constexpr const char* kEquipoOficina = "Equipamiento de oficina (*)";
constexpr const char* kMaquinariaChacra = "Maquinaria de chacra (*)";
constexpr const char* kEdilicios = "Edilicios (*)";
constexpr const char* kConduccion = " Estructura de conducción";
constexpr const char* kComerciales = " Inversiones comerciales";
constexpr const char* kIntangibles = " Intangibles";
constexpr const char* kComponentesRiego = " Componentes del sistema de riego";
constexpr const char* kDistribucionRiego = " Subsistema distribución riego";
constexpr const char* kAntiheladas = " Subsistema distribución riego antiheladas";
// Groups are compared by content through Mismo_Texto, so rows of one section must spell it
// identically; the named constants keep them equal.
constexpr const char* kVerdeo = "Pre plantación verdeo";
constexpr const char* kFertAnual = " Fertilización anual en cultivo";
constexpr const char* kProduccion = " Producción anual";
constexpr const char* kLabores = " Labores y manejo";
constexpr const char* kControl = " Control de enfermedades y malezas";
constexpr const char* kEstructura = " Gastos fijos de estructura";
constexpr const char* kCosecha = " Gastos de cosecha y postcosecha";
constexpr const char* kComercializacion = " Gastos de comercialización";
constexpr const char* kDestino = " Destino de la producción";
// All 24 rows of page 6 use this group, so Grupos_Pagina gives that page a single group.
constexpr const char* kFinanciamiento = " Financiamiento";

// Textos de ayuda que comparten varios campos.
constexpr const char* kAyudaParticipacion =
    "Indique la participación porcentual de este cultivo respecto a la utilización de este tipo de bien.";
// Shared by the two Edilicios amount rows, (1,36) and (1,38).
constexpr const char* kAyudaCostoBien = "Indique el costo total de este tipo de bien.";
// Used by the residual-value field at index 0 of pages 2 and 3.
constexpr const char* kAyudaResidual =
    "En caso de considerar que el equipo de riego pueda tener valor residual o de reutilización indique el porcentaje "
    "(no debe superar el 20%)";
// Used by the two percent rows B88 and B97.
constexpr const char* kAyudaCanos =
    "Generalmente se estima que el costo de caños y accesorios representa no más del 30% del costo total de "
    "implementos del subsistema de riego.";
// Used by both glifosato rows, (4,0) and (4,3), one in each preplantation group.
constexpr const char* kAyudaGlifosato =
    "Cuando el productor utilice el glifosato como método de eliminación de malezas en la preplantación, indique el "
    "costo por litro.";
// Years 8 to 13 of the production series on page 5 share this text.
constexpr const char* kAyudaEstabilizada =
    "Indicar el porcentaje de producción para este periodo. Generalmente en este periodo la producción continúa "
    "estabilizada en su máxima capacidad.";
// This and the next two texts each serve two consecutive years of the series: 15–16, 17–18 and
// 19–20.
constexpr const char* kAyudaHasta90 =
    "Indicar el porcentaje de producción para este periodo. Generalmente puede comenzar a disminuir la producción "
    "alcanzando hasta 90% del máximo estimado.";
constexpr const char* kAyudaHasta85 =
    "Indicar el porcentaje de producción para este periodo. Generalmente puede comenzar a disminuir la producción "
    "alcanzando hasta 85% del máximo estimado.";
constexpr const char* kAyudaHasta80 =
    "Indicar el porcentaje de producción para este periodo. Generalmente puede comenzar a disminuir la producción "
    "alcanzando hasta 80% del máximo estimado.";

// Página, índice, título, grupo, clase, texto inicial, habilitado, celda, unidad, ayuda.
constexpr DefCampo kCampos[] = {
    // Datos
    {0, 0, "Superficie (ha)", kModulo, kLlano, "", true, "C3", "ha",
     "Colocar el número de hectáreas implantadas o a implantar."},
    {0, 1, "Metros / surco", kModulo, kLlano, "", true, "C4", "m",
     "Colocar la distancia entre surcos, lo habitual en Vastel es 5 metros."},
    {0, 2, "Metros entre plantas", kModulo, kLlano, "", true, "C5", "m",
     "Colocar la distancia entre plantas, lo habitual en Vastel es 0,75 metros."},
    {0, 3, "Plantas / ha", kModulo, kLlano, "", true, "C6", "plantas/ha",
     "Indicar el número de plantas por hectárea. Están en relación con la distancia entre surcos y entre plantas. Un "
     "sistema 5x2 equivale a 1.000 plantas por hectárea."},
    {0, 4, "Rendimiento máximo por planta", kModulo, kLlano, "", true, "C7", "kg/planta",
     "Indicar kg/planta con monte estabilizado. Pueden esperarse rendimientos de 6 kilos promedio por planta, "
     "pudiendo alcanzar hasta 8 Kilos excepcionalmente."},
    {0, 5, "Cereza mercado interno ($ / kg)", kProductos, kLlano, "", true, "C12", "$/kg",
     "Indicar el valor promedio ($/kg) a obtener en el mercado interno."},
    {0, 6, "Cereza exportación ($ / kg)", kProductos, kLlano, "", true, "C13", "$/kg",
     "Indicar el valor promedio ($/kg) a obtener en el mercado de exportación."},
    {0, 7, "Cereza industria ($ / kg)", kProductos, kLlano, "", true, "C14", "$/kg",
     "Indicar el valor promedio ($/kg) a obtener para la fruta destinada a la industria."},
    {0, 8, "Costo de hora máquina ($ / ha)", " Maquinaria", kLlano, "", true, "C23", "$/h",
     "En caso de no utilizar maquinaria propia, coloque el costo promedio de la hora máquina y/o equipamiento por "
     "hectárea para su zona."},
    {0, 9, "Plantas ($ / unidad)", kInsumos, kLlano, "", true, "C11", "$/planta",
     "Indicar el costo de la planta puesta en chacra (incluir el valor del flete en caso de necesitarlo)."},
    {0, 10, "Jornal no calificado ($ / jornal)", kInsumos, kLlano, "", true, "C15", "$/jornal",
     "El valor de este jornal es utilizado para realizar tareas menores. Defina usted el costo por día hábil."},
    {0, 11, "Jornal calificado ($ / jornal)", kInsumos, kLlano, "", true, "C16", "$/jornal",
     "Corresponde al valor diario por realizar tareas con personal especializado. Ejemplo: instalación de "
     "equipamiento antiheladas."},
    {0, 12, "Sueldo fijo ($ / mes)", kInsumos, kLlano, "", true, "C17", "$/mes",
     "Coloque el monto total mensual requerido por toda la planta de personal fijo relacionado a esta actividad, "
     "incluidas las cargas sociales."},
    {0, 13, "Energía ($ / Kw)", kInsumos, kLlano, "", true, "C19", "$/kWh",
     "Coloque el costo operativo del Kw para su zona."},
    {0, 14, "Nafta común ($ / lt)", kInsumos, kLlano, "", true, "C20", "$/l",
     "Coloque el costo por litro de nafta común para su zona."},
    {0, 15, "Nafta súper ($ / lt)", kInsumos, kLlano, "", true, "C21", "$/l",
     "Coloque el costo por litro de nafta súper para su zona."},
    {0, 16, "Gasoil ($ / lt)", kInsumos, kLlano, "", true, "C22", "$/l",
     "Coloque el costo por litro de gasoil para su zona."},
    {0, 17, "Protectores plásticos", kInsumos, kLlano, "", true, "C24", "$/planta",
     "Coloque el costo unitario del protector plástico puesto en chacra."},
    {0, 18, "Bins ($ / unidad)", kInsumos, kLlano, "", true, "C25", "$/unidad",
     "Coloque el costo untiario del bin puesto en chacra."},
    {0, 19, "Escaleras ($ / unidad)", kInsumos, kLlano, "", true, "C26", "$/unidad",
     "Coloque el costo unitario de la escalera puesto en chacra."},
    {0, 20, "Alquiler colmenas ($ / unidad)", kInsumos, kLlano, "", true, "C27", "$/unidad",
     "Coloque el costo unitario del alquiler por temporada."},
    {0, 21, "Cajas cartón ($ / unidad)", kInsumos, kLlano, "", true, "C28", "$/unidad",
     "En caso de que la empacadora no lo incluya en su comisión, coloque el costo unitario de la caja de cartón"},
    {0, 22, "Promedio de gasto Contador o Monotributo ($ / mes)", kInsumos, kLlano, "", true, "C29", "$/mes",
     "Indique el costo mensual del pago a estudio contable o pago de Monotributo."},

    // Inversiones: participación (impar, %, columna B) y monto (par, columna C); 0–38 en chacra, 39–50 otras
    {1, 0, "Emplazamiento (terreno)", kMejoras, kLlano, "", true, "C34", "$/ha",
     "Indique el costo estimado de la hectárea sin mejoras para su zona."},
    {1, 1, "Otras mejoras", kMejoras, kPct, "", true, "B35", "%",
     "Indique la participación porcentual de este cultivo respecto a la utilización de otras mejoras."},
    {1, 2, "Otras mejoras", kMejoras, kLlano, "", true, "C35", "$",
     "Indique el costo estimado de las mejoras (caminos, sistematización de terreno, cortina forestal u otras con "
     "que cuenta el establecimiento)."},
    {1, 3, "Tanque de combustible", kEquipoChacra, kPct, "", true, "B40", "%", kAyudaParticipacion},
    {1, 4, "Tanque de combustible", kEquipoChacra, kLlano, "", true, "C40", "$",
     "Indique el costo del tanque de combustible puesto en chacra."},
    {1, 5, "Tanque móvil de agua", kEquipoChacra, kPct, "", true, "B41", "%", kAyudaParticipacion},
    {1, 6, "Tanque móvil de agua", kEquipoChacra, kLlano, "", true, "C41", "$",
     "Indique el costo del tanque de agua móvil puesto en chacra."},
    {1, 7, "Grupo electrógeno", kEquipoChacra, kPct, "", true, "B42", "%", kAyudaParticipacion},
    {1, 8, "Grupo electrógeno", kEquipoChacra, kLlano, "", true, "C42", "$",
     "En caso de contar con grupo electrógeno indique su costo."},
    {1, 9, "Herramientas varias", kEquipoChacra, kPct, "", true, "B43", "%", kAyudaParticipacion},
    {1, 10, "Herramientas varias", kEquipoChacra, kLlano, "", true, "C43", "$",
     "Indique el costo del lote de herramientas."},
    {1, 11, "Repuestos generales", kEquipoChacra, kPct, "", true, "B44", "%", kAyudaParticipacion},
    {1, 12, "Repuestos generales", kEquipoChacra, kLlano, "", true, "C44", "$",
     "Indique el costo del lote de repuestos generales que posee en la chacra por cualquier eventualidad."},
    {1, 13, "Equipo para comunicaciones", kEquipoOficina, kPct, "", true, "B56", "%", kAyudaParticipacion},
    {1, 14, "Equipo para comunicaciones", kEquipoOficina, kLlano, "", true, "C56", "$",
     "Este caso puede contemplar el costo de instalación de una línea telefónica, internet, fax, celular, radios u "
     "otros."},
    {1, 15, "Computadora y otros", kEquipoOficina, kPct, "", true, "B57", "%", kAyudaParticipacion},
    {1, 16, "Computadora y otros", kEquipoOficina, kLlano, "", true, "C57", "$",
     "Indique el costo de todo el paquete informático que cuenta para la actividad."},
    {1, 17, "Señalización y equipamiento", kEquipoOficina, kPct, "", true, "B58", "%", kAyudaParticipacion},
    {1, 18, "Señalización y equipamiento", kEquipoOficina, kLlano, "", true, "C58", "$",
     "En caso de contar con carteles indicadores u otro equipamiento utilizado para la chacra, indique su costo."},
    {1, 19, "Mobiliario general", kEquipoOficina, kPct, "", true, "B59", "%", kAyudaParticipacion},
    {1, 20, "Mobiliario general", kEquipoOficina, kLlano, "", true, "C59", "$",
     "Indique el costo del mobiliario de oficina."},
    {1, 21, "Tractor", kMaquinariaChacra, kPct, "", true, "B46", "%", kAyudaParticipacion},
    {1, 22, "Tractor", kMaquinariaChacra, kLlano, "", true, "C46", "$", "Indique el costo del/los tractor/es."},
    {1, 23, "Equipamiento labranza", kMaquinariaChacra, kPct, "", true, "B47", "%", kAyudaParticipacion},
    {1, 24, "Equipamiento labranza", kMaquinariaChacra, kLlano, "", true, "C47", "$",
     "Indique el costo del equipamiento de labranza."},
    {1, 25, "Equipamiento labores", kMaquinariaChacra, kPct, "", true, "B48", "%", kAyudaParticipacion},
    {1, 26, "Equipamiento labores", kMaquinariaChacra, kLlano, "", true, "C48", "$",
     "Indique el costo del equipamiento de labores."},
    {1, 27, "Utilitarios", kMaquinariaChacra, kPct, "", true, "B49", "%", kAyudaParticipacion},
    {1, 28, "Utilitarios", kMaquinariaChacra, kLlano, "", true, "C49", "$", "Indique el costo del/los utilitarios."},
    {1, 29, "Carro transportador", kMaquinariaChacra, kPct, "", true, "B50", "%", kAyudaParticipacion},
    {1, 30, "Carro transportador", kMaquinariaChacra, kLlano, "", true, "C50", "$",
     "Indique el costo del/los carros transportadores."},
    {1, 31, "Pulverizadora manual", kMaquinariaChacra, kPct, "", true, "B51", "%", kAyudaParticipacion},
    {1, 32, "Pulverizadora manual", kMaquinariaChacra, kLlano, "", true, "C51", "$",
     "Indique le costo total de inversión en pulverizadora/s manual."},
    {1, 33, "Otros", kMaquinariaChacra, kPct, "", true, "B52", "%", kAyudaParticipacion},
    {1, 34, "Otros", kMaquinariaChacra, kLlano, "", true, "C52", "$",
     "En caso utilizar otros bienes de inversión no detallados ingresar el costo aproximado del paquete."},
    {1, 35, "Galpón general", kEdilicios, kPct, "", true, "B37", "%", kAyudaParticipacion},
    {1, 36, "Galpón general", kEdilicios, kLlano, "", true, "C37", "$", kAyudaCostoBien},
    {1, 37, "Vivienda", kEdilicios, kPct, "", true, "B38", "%", kAyudaParticipacion},
    {1, 38, "Vivienda", kEdilicios, kLlano, "", true, "C38", "$", kAyudaCostoBien},
    {1, 39, "Muertos", kConduccion, kLlano, "", true, "C70", "$/unidad",
     "Indique el costo unitario del poste/muerto, ya sea de hierro o madera."},
    {1, 40, "Torniquetas", kConduccion, kLlano, "", true, "C71", "$/unidad",
     "Indique el costo unitario de la torniqueta utilizada para el sistema de conducción."},
    {1, 41, "Postes", kConduccion, kLlano, "", true, "C72", "$/unidad",
     "Indique el costo unitario del poste, generalmente de 4 metros."},
    {1, 42, "Alambre", kConduccion, kLlano, "", true, "C73", "$/rollo", "Indique el costo del rollo de alambre."},
    {1, 43, "Material de promoción", kComerciales, kPct, "", true, "B61", "%", kAyudaParticipacion},
    {1, 44, "Material de promoción", kComerciales, kLlano, "", true, "C61", "$",
     "Indique el costo de inversión del material de promoción."},
    {1, 45, "Otras inversiones", kComerciales, kPct, "", true, "B62", "%", kAyudaParticipacion},
    {1, 46, "Otras inversiones", kComerciales, kLlano, "", true, "C62", "$",
     "En caso de realizar otras inversiones comerciales indique su costo."},
    {1, 47, "Formulación de proyecto", kIntangibles, kLlano, "", true, "C64", "$",
     "Coloque todos los gastos relacionados a la formulación del proyecto, ya sean propios o contratados."},
    {1, 48, "Certificación de producción", kIntangibles, kLlano, "", true, "C65", "$",
     "En caso de certificar la producción, indicar el costo directo total de la misma o el costo de oportunidad por "
     "el cambio del sistema productivo."},
    {1, 49, "Capacitación general", kIntangibles, kLlano, "", true, "C66", "$",
     "En caso de capacitar al personal relacionado con la actividad indique el costo de la misma (valor, viajes, "
     "viáticos u otros)."},
    {1, 50, "Capacitación específica", kIntangibles, kLlano, "", true, "C67", "$",
     "En caso de realizar capacitaciones específicas, indique el costo de la misma (valor, viajes, viáticos u "
     "otros)."},

    // Cálculo de costo de riego: de 2 a 19, cantidad (par) y costo unitario (impar)
    {2, 0, "Valor residual (%)", " Detalle general del sistema de riego", kPct, "20 %", true, "C77", "%",
     kAyudaResidual},
    {2, 1, "Piletón", kComponentesRiego, kLlano, "", true, "C78", "$",
     "Indique el costo de inversión del/los piletones."},
    {2, 2, "Bomba de riego", kComponentesRiego, kLlano, "", true, "B79", "unidades",
     "Indique el número de bombas de riego."},
    {2, 3, "Bomba de riego", kComponentesRiego, kLlano, "", true, "C79", "$/unidad",
     "Indique el costo de inversión de cada bomba de riego."},
    {2, 4, "Filtros", kComponentesRiego, kLlano, " ", true, "B80", "unidades",
     "Indique la cantidad de filtros utilizados."},
    {2, 5, "Filtros", kComponentesRiego, kLlano, "", true, "C80", "$/unidad",
     "Indique el costo de inversión de cada filtro."},
    {2, 6, "Manómetro", kComponentesRiego, kLlano, " ", true, "B81", "unidades", "Indique el número de manómetros."},
    {2, 7, "Manómetro", kComponentesRiego, kLlano, "", true, "C81", "$/unidad",
     "Indique el costo de inversión de cada manómetro."},
    {2, 8, "Venturi", kComponentesRiego, kLlano, " ", true, "B82", "unidades", "Indique el número de Venturi."},
    {2, 9, "Venturi", kComponentesRiego, kLlano, "", true, "C82", "$/unidad",
     "Indique el costo de inversión en Venturi."},
    {2, 10, "Bomba Venturi", kComponentesRiego, kLlano, " ", true, "B83", "unidades",
     "Indique el número de bombas Venturi."},
    {2, 11, "Bomba Venturi", kComponentesRiego, kLlano, " ", true, "C83", "$/unidad",
     "Indique el costo de inversión de cada bomba Venturi."},
    {2, 12, "Válvula de alivio", kComponentesRiego, kLlano, " ", true, "B84", "unidades",
     "Indique el número de válvulas de alivio."},
    {2, 13, "Válvula de alivio", kComponentesRiego, kLlano, " ", true, "C84", "$/unidad",
     "Indique el costo de inversión de cada válvula de alivio."},
    {2, 14, "Válvula de aire", kComponentesRiego, kLlano, " ", true, "B85", "unidades",
     "Indique el número de válvulas de aire."},
    {2, 15, "Válvula de aire", kComponentesRiego, kLlano, " ", true, "C85", "$/unidad",
     "Indique el costo de inversión de cada válvula de aire."},
    {2, 16, "Soportes", kComponentesRiego, kLlano, "", true, "B86", "unidades",
     "Indique el número de soportes (generalmente es el mismo que el número de filtros)."},
    {2, 17, "Soportes", kComponentesRiego, kLlano, " ", true, "C86", "$/unidad",
     "Indique el costo de inversión de cada soporte."},
    {2, 18, "Platea (m ²)", kComponentesRiego, kLlano, "", true, "B87", "m²", "Indique los m2 de platea."},
    {2, 19, "Platea (m ²)", kComponentesRiego, kLlano, " ", true, "C87", "$/m²", "Indique el costo del m2 de platea."},
    {2, 20, "Caños y accesorios", kComponentesRiego, kPct, "", true, "B88", "%", kAyudaCanos},
    {2, 21, "Llaves esféricas", kDistribucionRiego, kLlano, "", true, "C90", "$/unidad",
     "Indique el costo unitario por llave esférica."},
    {2, 22, "Conectores iniciales", kDistribucionRiego, kLlano, "", true, "C91", "$/unidad",
     "Indique el costo unitario de conectores iniciales."},
    {2, 23, "Conectores de línea", kDistribucionRiego, kLlano, "", true, "C92", "$/unidad",
     "Indique el costo unitario de conectores de línea."},
    {2, 24, "Mangueras", kDistribucionRiego, kLlano, "", true, "C93", "$/m",
     "Indique el costo por metro lineal de manguera."},
    {2, 25, "Goteros", kDistribucionRiego, kLlano, "", true, "C94", "$/unidad",
     "En caso de que la manguera de goteo no incluya los goteros, indique el costo unitario de estos."},
    {2, 26, "Caño principal 75 mm", kDistribucionRiego, kLlano, "", true, "C95", "$/m",
     "Indique el costo por metro lineal de caño principal."},
    {2, 27, "Caño manifold 50 mm", kDistribucionRiego, kLlano, "", true, "C96", "$/m",
     "Indique el costo por metro lineal de caño Manifold."},
    {2, 28, "Accesorios (%)", kDistribucionRiego, kPct, "", true, "B97", "%", kAyudaCanos},
    {2, 29, "Zanjeado e instalaciones", " Instalación", kLlano, "", true, "C99", "$/m",
     "Indique el costo por metro lineal de zanjeado e instalaciones."},

    // Cálculo de costo antiheladas
    {3, 0, "Valor residual (%)", " Módulo de producción", kPct, "20 %", true, "C102", "%", kAyudaResidual},
    {3, 1, "Piletón (4x2)", kAntiheladas, kLlano, "", true, "C103", "$", "Indique el costo total del piletón."},
    {3, 2, "Bomba", kAntiheladas, kLlano, "", true, "C104", "$/unidad",
     "Indique el costo total en bomba/s suplementaria/s de riego antiheladas."},
    {3, 3, "Motor naftero V8", kAntiheladas, kLlano, "", true, "C105", "$/unidad",
     "Indique el costo total en motore/s principal/es del sistema antiheladas. Generalmente es naftero V8."},
    {3, 4, "Chasis soporte", kAntiheladas, kLlano, "", true, "C106", "$/unidad",
     "Indique el costo total de/los soporte/s de chasis."},
    {3, 5, "Casilla de chapa", kAntiheladas, kLlano, "", true, "C107", "$/unidad",
     "Indique el costo total de la/s casilla/s de chapa o protección para los motores y demás equipamientos "
     "antiheladas."},
    {3, 6, "Tuberías PVC", kAntiheladas, kLlano, "", true, "C108", "$/unidad",
     "Indique el costo unitario de tuberías de PVC (por caño)."},
    {3, 7, "Accesorios hierro cabezal", kAntiheladas, kLlano, "", true, "C109", "$",
     "Indique el costo total en accesorios de hierro para el cabezal."},
    {3, 8, "Aspersores", kAntiheladas, kLlano, "", true, "C110", "$/unidad",
     "Indique el costo unitario de cada aspersor."},
    {3, 9, "Abrazadera conexión lateral", kAntiheladas, kLlano, "", true, "C111", "$",
     "Indique el costo total en abrazaderas de conexión lateral."},
    {3, 10, "Accesorios aspersores", kAntiheladas, kLlano, "", true, "C112", "$/unidad",
     "Indique el costo total en accesorios generales."},
    {3, 11, "Postes 4 metros", kAntiheladas, kLlano, "", true, "C113", "$/unidad",
     "Indique el costo unitario de cada poste de 4 metros."},
    {3, 12, "Zanjeado y posteado", kAntiheladas, kLlano, "", true, "C114", "$/m",
     "Indique el costo por metro lineal de zanjeado y posteado."},

    // Fertilización: 0–3 en los marcos de preplantación; de 5 a 16, cantidad/ha (impar) y costo (par)
    {4, 0, "Glifosato", "Pre plantación Round Up", kLlano, "", false, "C118", "$/l", kAyudaGlifosato},
    {4, 1, "Semilla vicia", kVerdeo, kLlano, "", false, "C120", "$/kg",
     "Cuando el productor además del glifosato realice un verdeo en preplantación, con vicia u otra leguminosa, "
     "indique el costo por kilo de semilla."},
    {4, 2, "Semilla avena", kVerdeo, kLlano, "", false, "C121", "$/kg",
     "Cuando el productor además del glifosato realice un verdeo en preplantación, con avena y/u otra gramínea, "
     "indique el costo por kilo de semilla."},
    {4, 3, "Glifosato", kVerdeo, kLlano, "", false, "C122", "$/l", kAyudaGlifosato},
    {4, 4, "Nitrofoska azul", " Fertilización de base", kLlano, "", true, "C124", "$/kg",
     "Cuando el productor realice una fertilización de base con nitrofoska azul u otro fertilizante, indique el "
     "costo por kilo."},
    {4, 5, "Nitrato de amonio", kFertAnual, kLlano, "", true, "B126", "kg/ha/año",
     "En caso de utilizar nitrato de amonio, indique la cantidad por hectárea. Generalmente se utiliza entre 200 y "
     "300 gramos por planta."},
    {4, 6, "Nitrato de amonio", kFertAnual, kLlano, "", true, "C126", "$/kg",
     "Indique el costo unitario del nitrato de amonio."},
    {4, 7, "Nitrato de potasio", kFertAnual, kLlano, "", true, "B127", "kg/ha/año",
     "En caso de utilizar nitrato de potasio, indique la cantidad por hectárea."},
    {4, 8, "Nitrato de potasio", kFertAnual, kLlano, "", true, "C127", "$/kg",
     "Indique el costo unitario del nitrato de potasio."},
    {4, 9, "Acido fosfórico líquido", kFertAnual, kLlano, "", true, "B128", "kg/ha/año",
     "En caso de utilizar ácido fosfórico líquido, indique la cantidad por hectárea. Generalmente se utiliza una "
     "sola vez en plantación"},
    {4, 10, "Acido fosfórico líquido", kFertAnual, kLlano, "", true, "C128", "$/kg",
     "Indique el costo unitario del ácido fosfórico líquido."},
    {4, 11, "Sulfato de zinc (foliar)", kFertAnual, kLlano, "", true, "B129", "kg/ha/año",
     "En caso de utilizar sulfato de zinc (foliar), indique la cantidad por hectárea."},
    {4, 12, "Sulfato de zinc (foliar)", kFertAnual, kLlano, "", true, "C129", "$/kg",
     "Indique el costo unitario del sulfato de zinc (foliar)."},
    {4, 13, "Sulfato de manganeso (foliar)", kFertAnual, kLlano, "", true, "B130", "kg/ha/año",
     "En caso de utilizar sulfato de manganeso (foliar), indique la cantidad por hectárea."},
    {4, 14, "Sulfato de manganeso (foliar)", kFertAnual, kLlano, "", true, "C130", "$/kg",
     "Indique el costo unitario del sulfato de manganeso (foliar). "},
    {4, 15, "Acido bórico (foliar)", kFertAnual, kLlano, "", true, "B131", "kg/ha/año",
     "En caso de utilizar ácido bórico (foliar), indique la cantidad por hectárea."},
    {4, 16, "Acido bórico (foliar)", kFertAnual, kLlano, "", true, "C131", "$/kg",
     "Indique el costo unitario del ácido bórico (foliar)."},
    {4, 17, "Otros gastos de fertilización", kFertAnual, kLlano, "", true, "C132", "$/año",
     "Indique el costo total de otros gastos realizados en la fertilización anual, excepto el costo de aplicación "
     "que ya lo contempla el sistema."},

    // Costos operativos: 1–20, la capacidad productiva de los años 1–20 (no hay índice 0)
    {5, 1, "Capacidad productiva del monte (%)", kProduccion, kPct, "", true, "B136", "%",
     "Indicar el porcentaje de producción para este periodo. Generalmente es nulo o muy bajo, no superando el 10%."},
    {5, 2, "Capacidad productiva del monte (%)", kProduccion, kPct, "", true, "C136", "%",
     "Indicar el porcentaje de producción para este periodo. Generalmente es bajo (hasta 30% del total estimado en "
     "producción estabilizada)."},
    {5, 3, "Capacidad productiva del monte (%)", kProduccion, kPct, "", true, "D136", "%",
     "Indicar el porcentaje de producción para este periodo. Generalmente es bajo (hasta 55% del total estimado en "
     "producción estabilizada)."},
    {5, 4, "Capacidad productiva del monte (%)", kProduccion, kPct, "", true, "E136", "%",
     "Indicar el porcentaje de producción para este periodo. Todavía no alcanza a estabilizar la producción (hasta "
     "75% del total estimado)."},
    {5, 5, "Capacidad productiva del monte (%)", kProduccion, kPct, "", true, "F136", "%",
     "Indicar el porcentaje de producción para este periodo. Todavía no alcanza a estabilizar la producción (hasta "
     "95% del total estimado)."},
    {5, 6, "Capacidad productiva del monte (%)", kProduccion, kPct, "", true, "G136", "%",
     "Indicar el porcentaje de producción para este periodo. Puede llegar a estabilizarce al máximo la producción "
     "(100%)."},
    {5, 7, "Capacidad productiva del monte (%)", kProduccion, kPct, "", true, "H136", "%",
     "Indicar el porcentaje de producción para este periodo. Generalmente en este periodo se estabiliza la "
     "producción en su máxima capacidad (100%)."},
    {5, 8, "Capacidad productiva del monte (%)", kProduccion, kPct, "", true, "I136", "%", kAyudaEstabilizada},
    {5, 9, "Capacidad productiva del monte (%)", kProduccion, kPct, "", true, "J136", "%", kAyudaEstabilizada},
    {5, 10, "Capacidad productiva del monte (%)", kProduccion, kPct, "", true, "K136", "%", kAyudaEstabilizada},
    {5, 11, "Capacidad productiva del monte (%)", kProduccion, kPct, "", true, "B137", "%", kAyudaEstabilizada},
    {5, 12, "Capacidad productiva del monte (%)", kProduccion, kPct, "", true, "C137", "%", kAyudaEstabilizada},
    {5, 13, "Capacidad productiva del monte (%)", kProduccion, kPct, "", true, "D137", "%", kAyudaEstabilizada},
    {5, 14, "Capacidad productiva del monte (%)", kProduccion, kPct, "", true, "E137", "%",
     "Indicar el porcentaje de producción para este periodo. Generalmente puede comenzar a disminuir la producción "
     "alcanzando hasta 95% del máximo estimado."},
    {5, 15, "Capacidad productiva del monte (%)", kProduccion, kPct, "", true, "F137", "%", kAyudaHasta90},
    {5, 16, "Capacidad productiva del monte (%)", kProduccion, kPct, "", true, "G137", "%", kAyudaHasta90},
    {5, 17, "Capacidad productiva del monte (%)", kProduccion, kPct, "", true, "H137", "%", kAyudaHasta85},
    {5, 18, "Capacidad productiva del monte (%)", kProduccion, kPct, "", true, "I137", "%", kAyudaHasta85},
    {5, 19, "Capacidad productiva del monte (%)", kProduccion, kPct, "", true, "J137", "%", kAyudaHasta80},
    {5, 20, "Capacidad productiva del monte (%)", kProduccion, kPct, "", true, "K137", "%", kAyudaHasta80},
    {5, 21, "Insumos para atado", kLabores, kLlano, "", true, "C140", "$/rollo",
     "Colocar el costo total utilizado en insumo para el atado."},
    {5, 22, "Horas maquinaria propia para labores", kLabores, kLlano, "", false, "C141", "h/año",
     "En este caso sólo indicar las horas totales de labores generales en caso de realizarlo con maquinaria y "
     "equipameinto propio."},
    {5, 23, "Otros gastos de labores", kLabores, kLlano, "", true, "C142", "$/año",
     "Atención: antes de indicar el costo total utilizado en otras labores generales, consulte el manual del "
     "usuario."},
    {5, 24, "Herbicida", kControl, kLlano, "", true, "C144", "$/l",
     "Indicar el gasto total general en herbicida utilizado en cada periodo."},
    {5, 25, "Otros gastos en control de enfermedades", kControl, kLlano, "", true, "C146", "$/año",
     "Atención: antes de indicar otros gastos generales realizados en el control de malezas y enfermedades, consulte "
     "el manual del usuario."},
    {5, 26, "Otros gastos de riego", " Riego", kLlano, "", true, "C148", "$/año",
     "Atención: antes de indicar otros gastos generales realizados para el riego anual, consulte el manual del "
     "usuario."},
    {5, 27, "Gastos de control de heladas", " Control de heladas", kLlano, "", true, "C150", "$/año",
     "Atención: antes de indicar otros gastos generales realizados en el control de heladas, consulte el manual del "
     "usuario."},
    {5, 28, "Asistencia técnica y/o administrador", kEstructura, kLlano, "", true, "C152", "$/ha/año",
     "Indicar el costo total de asistencia técnica y/o administrador general, expresado en $/hectárea/año."},
    {5, 29, "Mantenimiento y reparación", kEstructura, kLlano, "", true, "C153", "$/año",
     "Indicar el costo total de mantenimiento y reparación anual."},
    {5, 30, "Otros gastos de estructura", kEstructura, kLlano, "", true, "C154", "$/mes",
     "En este caso indicar otros gastos de estructura que se estime como promedio mensual."},
    {5, 31, "Gasto de selección y empaque", kCosecha, kLlano, "", true, "C158", "$/kg",
     "Atención: antes de indicar el gasto de selección y empaque que le cobra la empresa empacadora, consulte el "
     "manual del usuario."},
    {5, 32, "Otros gastos", kCosecha, kLlano, "", true, "C159", "$/año",
     "Indicar otros gastos anuales de cosecha y postcosecha."},
    {5, 33, "Otros gastos ", kComercializacion, kLlano, "", true, "C161", "$/kg",
     "Atención: antes de indicar otros gastos de comercialización, consulte el manual del usuario."},
    {5, 34, "Comisión empacadora", kComercializacion, kPct, "", true, "C162", "%",
     "Indicar el % de comisión cobrado por la empresa empacadora (suele ser entre el 5% y el 15%)."},
    {5, 35, "Impuesto Ingresos Brutos", kComercializacion, kPctDec, "", true, "C163", "%",
     "Indicar el % del impuesto al Ingreso Bruto provincial correspondiente a su zona."},
    {5, 36, "Mercado interno", kDestino, kPct, "", true, "C166", "%",
     "Indicar el % de producción destinada a comercializar en el mercado interno."},
    {5, 37, "Exportación", kDestino, kPct, "", true, "C167", "%",
     "Indicar el % de producción destinada a comercializar en el mercado de exportación."},
    {5, 38, "Industria", kDestino, kPct, "", true, "C168", "%",
     "Indicar el % de producción destinada a comercializar en el mercado de industrias de dulces y conservas. En "
     "este caso suele ser el 10% en promedio."},

    // Costos financieros: índice = 4 × fila + columna (monto, interés, cuotas, años de gracia)
    {6, 0, "Periodo inicial o Año 0", kFinanciamiento, kLlano, "", true, "B175", "$",
     "Colocar el monto total a financiar en el periodo inicial o Año 0."},
    {6, 1, "Periodo inicial o Año 0", kFinanciamiento, kPct, "", true, "C175", "%",
     "Colocar el valor de la tasa de interés anual (%) para el monto a financiar en el periodo inicial o año 0."},
    {6, 2, "Periodo inicial o Año 0", kFinanciamiento, kLlano, "", true, "D175", "cuotas",
     "Indicar el número de cuotas para la devolución del crédito o financiamiento externo en el periodo inicial o "
     "Año 0."},
    {6, 3, "Periodo inicial o Año 0", kFinanciamiento, kLlano, "", true, "E175", "años",
     "Indique los años de gracia otorgados para el financiamiento externo en el periodo inicial o Año 0."},
    {6, 4, "Periodo 1 o Año 1", kFinanciamiento, kLlano, "", true, "B176", "$",
     "Colocar el monto total a financiar en el periodo 1 o Año 1."},
    {6, 5, "Periodo 1 o Año 1", kFinanciamiento, kPct, "", true, "C176", "%",
     "Colocar el valor de la tasa de interés anual (%) para el monto a financiar en el periodo 1 o Año 1."},
    {6, 6, "Periodo 1 o Año 1", kFinanciamiento, kLlano, "", true, "D176", "cuotas",
     "Indicar el número de cuotas para la devolución del crédito o financiamiento externo en el periodo 1 o Año 1."},
    {6, 7, "Periodo 1 o Año 1", kFinanciamiento, kLlano, "", true, "E176", "años",
     "Indique los años de gracia otorgados para el financiamiento externo en el periodo 1 o Año 1."},
    {6, 8, "Periodo 2 o Año 2", kFinanciamiento, kLlano, "", true, "B177", "$",
     "Colocar el monto total a financiar en el periodo 2 o Año 2."},
    {6, 9, "Periodo 2 o Año 2", kFinanciamiento, kPct, "", true, "C177", "%",
     "Colocar el valor de la tasa de interés anual (%) para el monto a financiar en el periodo 2 o Año 2."},
    {6, 10, "Periodo 2 o Año 2", kFinanciamiento, kLlano, "", true, "D177", "cuotas",
     "Indicar el número de cuotas para la devolución del crédito o financiamiento externo en el periodo 2 o Año 2."},
    {6, 11, "Periodo 2 o Año 2", kFinanciamiento, kLlano, "", true, "E177", "años",
     "Indique los años de gracia otorgados para el financiamiento externo en el periodo 2 o Año 2."},
    {6, 12, "Periodo 3 o Año 3", kFinanciamiento, kLlano, "", true, "B178", "$",
     "Colocar el monto total a financiar en el periodo 3 o Año 3."},
    {6, 13, "Periodo 3 o Año 3", kFinanciamiento, kPct, "", true, "C178", "%",
     "Colocar el valor de la tasa de interés anual (%) para el monto a financiar en el periodo 3 o Año 3."},
    {6, 14, "Periodo 3 o Año 3", kFinanciamiento, kLlano, "", true, "D178", "cuotas",
     "Indicar el número de cuotas para la devolución del crédito o financiamiento externo en el periodo 3 o Año 3."},
    {6, 15, "Periodo 3 o Año 3", kFinanciamiento, kLlano, "", true, "E178", "años",
     "Indique los años de gracia otorgados para el financiamiento externo en el periodo 3 o Año 3."},
    {6, 16, "Periodo 4 o Año 4", kFinanciamiento, kLlano, "", true, "B179", "$",
     "Colocar el monto total a financiar en el periodo 4 o Año 4."},
    {6, 17, "Periodo 4 o Año 4", kFinanciamiento, kPct, "", true, "C179", "%",
     "Colocar el valor de la tasa de interés anual (%) para el monto a financiar en el periodo 4 o Año 4."},
    {6, 18, "Periodo 4 o Año 4", kFinanciamiento, kLlano, "", true, "D179", "cuotas",
     "Indicar el número de cuotas para la devolución del crédito o financiamiento externo en el periodo 4 o Año 4."},
    {6, 19, "Periodo 4 o Año 4", kFinanciamiento, kLlano, "", true, "E179", "años",
     "Indique los años de gracia otorgados para el financiamiento externo en el periodo 4 o Año 4."},
    {6, 20, "Periodo 5 o Año 5", kFinanciamiento, kLlano, "", true, "B180", "$",
     "Colocar el monto total a financiar en el periodo 5 o Año 5."},
    {6, 21, "Periodo 5 o Año 5", kFinanciamiento, kPct, "", true, "C180", "%",
     "Colocar el valor de la tasa de interés anual (%) para el monto a financiar en el periodo 5 o Año 5."},
    {6, 22, "Periodo 5 o Año 5", kFinanciamiento, kLlano, "", true, "D180", "cuotas",
     "Indicar el número de cuotas para la devolución del crédito o financiamiento externo en el periodo 5 o Año 5."},
    {6, 23, "Periodo 5 o Año 5", kFinanciamiento, kLlano, "", true, "E180", "años",
     "Indique los años de gracia otorgados para el financiamiento externo en el periodo 5 o Año 5."},

    // Resultados: sólo la tasa de descuento; los indicadores no son entradas
    {7, 0, "Tasa de descuento del VAN (%)", " Resultados", kPct, "", true, "B183", "%",
     "Coloque el valor porcentual de la tasa de descuento o costo de oportunidad del capital utilizado para calcular "
     "el Valor Actual Neto (VAN)."},
};

// Los rótulos de las columnas de cajas, antes de la primera fila que los lleva.
constexpr EncabezadoCajas kEncabezados[] = {
    {{1, 0}, "%", "$"},          {{1, 21}, "%", "$"},           {{1, 43}, "%", "$"},
    {{2, 2}, "Cant.", "$ unit."}, {{4, 5}, "kg/ha", "$ unit."},
};

// Page 1 splits at index 39: indices 0 to 38 form the first subpage and 39 to 50 the second.
// Subpagina keeps the last entry whose desde is not above the field's index, so entries within a
// page must rise by desde.
constexpr DefSubpagina kSubpaginas[] = {
    {1, 0, "Inversiones en chacra"},
    {1, 39, "Otras inversiones"},
};

// This text is used while typing a percent and for the destination sum; the other text is used
// when leaving the field.
constexpr const char* kAvisoPorcentaje = "El porcentaje no puede superar el 100%, por favor revise los valores";
constexpr const char* kAvisoSupera100 = "El valor ingresado supera el 100%, por favor ingrese nuevamente el valor.";

// Cuándo se controla el tope de una clase y con qué aviso.
struct ControlTope {
    // A type with no row for a moment has no limit check then, and Aviso_Tope returns null.
    TipoCampo tipo;
    Momento momento;
    const char* aviso;
};
// Porcentaje is checked both while typing and on leaving, with different texts; PorcentajeDecimal
// only on leaving; Llano never.
constexpr ControlTope kControlesTope[] = {
    {TipoCampo::Porcentaje, Momento::Al_Escribir, kAvisoPorcentaje},
    {TipoCampo::Porcentaje, Momento::Al_Dejar, kAvisoSupera100},
    {TipoCampo::PorcentajeDecimal, Momento::Al_Dejar, kAvisoSupera100},
};

// The only sum: the destination fields of page 5 (C166, C167, C168) are held to 100 and checked
// while typing. The suffix starts a new line with CR LF and carries %1 in the form Sustituir
// replaces.
constexpr SumaGrupo kSumas[] = {
    {5, kDestino, 100, Momento::Al_Escribir, kAvisoPorcentaje, "\r\nMáximo restante es %1%"},
};

// Cuatro campos por préstamo: monto, interés, cuotas y años de gracia.
constexpr PlazoPrestamo kPrestamos[] = {
    {0, {6, 2}, {6, 3}},   {1, {6, 6}, {6, 7}},   {2, {6, 10}, {6, 11}},
    {3, {6, 14}, {6, 15}}, {4, {6, 18}, {6, 19}}, {5, {6, 22}, {6, 23}},
};

// Each row ties a field to a choice and one value of it. For the machinery choice, the contracted
// hour cost goes with 0 and the own-machinery hours (5,22) with 1. For the preplantation method,
// the Round Up glifosato (4,0) goes with 0 and the three verdeo fields (4,1)–(4,3) go with 1, the
// numbering Caso::metodo uses. These five are the rows whose habilitado column is false.
constexpr Habilitacion kHabilitaciones[] = {
    {kHoraMaquinaContratada, Eleccion::Maquinaria_Propia, 0},
    {{5, 22}, Eleccion::Maquinaria_Propia, 1},  // horas de maquinaria propia para labores
    {{4, 0}, Eleccion::Metodo_Preplantacion, 0},
    {{4, 1}, Eleccion::Metodo_Preplantacion, 1},
    {{4, 2}, Eleccion::Metodo_Preplantacion, 1},
    {{4, 3}, Eleccion::Metodo_Preplantacion, 1},
};

// Por página; en la de fertilización, el primero de cada método.
constexpr ClaveCampo kPrimerosCampos[] = {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {4, 1}, {5, 1}, {6, 0}, {7, 0}};

// std::pair compares page first and then index, which is the table's sort order.
constexpr std::pair<int, int> Clave(const DefCampo& c) { return {c.pagina, c.indice}; }

// Las búsquedas cuentan con el orden por página e índice, sin repetidos.
constexpr bool Ordenado() {
    // Uses >= so a repeated key fails as well as a row out of place.
    for (std::size_t i = 1; i < std::size(kCampos); ++i)
        if (Clave(kCampos[i - 1]) >= Clave(kCampos[i])) return false;
    return true;
}
// A row inserted at the wrong place stops the build before it can break the binary searches.
static_assert(Ordenado());
// Adding or removing a field means updating this count. The pages hold 23 + 51 + 30 + 13 + 18 + 38
// + 24 + 1 rows, which gives 198.
static_assert(std::size(kCampos) == 198);

// Las clases se buscan por su número.
constexpr bool Clases_En_Orden() {
    // Entry i of kClases must have tipo i, so a TipoCampo value can index the table directly.
    for (std::size_t i = 0; i < std::size(kClases); ++i)
        if (static_cast<std::size_t>(kClases[i].tipo) != i) return false;
    return true;
}
static_assert(Clases_En_Orden());
// Los de una página se buscan juntos.
static_assert(std::is_sorted(std::begin(kSubpaginas), std::end(kSubpaginas),
                             [](const DefSubpagina& a, const DefSubpagina& b) { return a.pagina < b.pagina; }));
// Sorting by page alone is enough for Tramo_Pagina; within page 4 the two entries keep their
// written order.
static_assert(std::is_sorted(std::begin(kPrimerosCampos), std::end(kPrimerosCampos),
                             [](const ClaveCampo& a, const ClaveCampo& b) { return a.pagina < b.pagina; }));

// Los de una página, en una tabla ordenada por página. Algoritmos de std sin
// rangos: la biblioteca de C++ de algunos compiladores todavía no los trae.
template <typename T>
std::span<const T> Tramo_Pagina(std::span<const T> tabla, int pagina) {
    // lower_bound and upper_bound on the page give its contiguous run, and a page with no entries
    // gives an empty span. Example: page 4 of kPrimerosCampos yields {4,0} and {4,1}.
    const auto desde = std::lower_bound(tabla.begin(), tabla.end(), pagina,
                                        [](const T& x, int p) { return x.pagina < p; });
    const auto hasta = std::upper_bound(desde, tabla.end(), pagina,
                                        [](int p, const T& x) { return p < x.pagina; });
    return {desde, hasta};
}

// Compares characters, not pointers: equal literals in different places need not share an address.
bool Mismo_Texto(const char* a, const char* b) { return std::string_view(a) == b; }

}  // namespace

std::span<const DefCampo> Catalogo() { return kCampos; }

// Any page outside 0 to 7, negative included, gives an empty span.
std::span<const DefCampo> Campos_Pagina(int pagina) {
    return Tramo_Pagina(std::span<const DefCampo>(kCampos), pagina);
}

// Binary search on (page, index); it depends on the order Ordenado checks.
const DefCampo* Buscar_Campo(int pagina, int indice) {
    const std::pair clave{pagina, indice};
    const auto it = std::lower_bound(std::begin(kCampos), std::end(kCampos), clave,
                                     [](const DefCampo& c, const std::pair<int, int>& k) { return Clave(c) < k; });
    // lower_bound may land on the next key, so equality is checked. (5,0) lands on (5,1) and
    // returns null, since page 5 starts at index 1.
    return it != std::end(kCampos) && Clave(*it) == clave ? it : nullptr;
}

const DefCampo* Buscar_Campo(ClaveCampo clave) { return Buscar_Campo(clave.pagina, clave.indice); }

namespace {

// Removes only ASCII spaces, which is enough for the catalog's own group texts.
std::string Recortar(std::string_view texto) {
    while (!texto.empty() && texto.front() == ' ') texto.remove_prefix(1);
    while (!texto.empty() && texto.back() == ' ') texto.remove_suffix(1);
    return std::string(texto);
}

// El título con lo que lo distingue de sus vecinos del mismo título.
std::string Titulo_En_Su_Tramo(const DefCampo& campo) {
    std::string_view titulo = campo.titulo;
    while (!titulo.empty() && titulo.front() == ' ') titulo.remove_prefix(1);
    while (!titulo.empty() && titulo.back() == ' ') titulo.remove_suffix(1);
    const std::string t(titulo);
    // El tramo de campos seguidos con el mismo título, como los muestra la página.
    const auto campos = Campos_Pagina(campo.pagina);
    // Compares the raw titles, so "Otros gastos" (5,32) and "Otros gastos " (5,33) fall into
    // separate runs, although both trim to the same text.
    const auto es_del_tramo = [&](const DefCampo& c) { return std::string_view(c.titulo) == campo.titulo; };
    // Offset from the start of the page span: campo must be an element of the catalog table
    // itself, not a copy.
    std::size_t lugar = static_cast<std::size_t>(&campo - campos.data());
    // Grows the run both ways over neighbours with the same title. Example: on page 5, index 7
    // lies in the run of indices 1 to 20 of the production series.
    std::size_t desde = lugar, hasta = lugar + 1;
    while (desde > 0 && es_del_tramo(campos[desde - 1])) --desde;
    while (hasta < campos.size() && es_del_tramo(campos[hasta])) ++hasta;
    // Zero-based place within the run; the series case at the end uses the field's index instead,
    // which on page 5 is the year.
    const std::size_t lugar_en_tramo = lugar - desde;
    // A title used by one field alone is returned trimmed and otherwise unchanged.
    if (hasta - desde == 1) return t;
    // On the loan page each period has four fields under one title, and the place in the run picks
    // the column name from kColumnasPrestamo. Places past its size fall through to the cases
    // below.
    if (campo.pagina == kPaginaPrestamos && lugar_en_tramo < std::size(kColumnasPrestamo))
        return t + ": " + kColumnasPrestamo[lugar_en_tramo];
    // A run of exactly two is a pair of boxes: a narrow column and an amount.
    if (hasta - desde == 2) {
        // Un par: la columna angosta y la del monto, con los rótulos de sus columnas.
        const EncabezadoCajas* encabezado = nullptr;
        for (const EncabezadoCajas& e : kEncabezados)
            if (e.antes_de.pagina == campo.pagina && e.antes_de.indice <= campos[desde].indice) encabezado = &e;
        // A pair with no earlier header on its page falls back to % for percent types and $
        // otherwise.
        const char* columna = encabezado ? (lugar_en_tramo == 0 ? encabezado->chico : encabezado->monto)
                              : Es_Porcentaje(campo.tipo) ? "%"
                                                          : "$";
        return t + " (" + columna + ")";
    }
    // Una serie por año: el índice es el año.
    return t + ", año " + std::to_string(campo.indice);
}

}  // namespace

// Quadratic in the page size: the run title of every other field on the page is rebuilt and
// compared. Example: the two single "Glifosato" rows of page 4 become "Glifosato (Pre plantación
// Round Up)" and "Glifosato (Pre plantación verdeo)".
std::string Titulo_Completo(const DefCampo& campo) {
    std::string titulo = Titulo_En_Su_Tramo(campo);
    // El mismo título en otro grupo de la página (el glifosato de cada método
    // de preplantación, los otros gastos de cosecha y de comercialización):
    // se nombra el grupo.
    for (const DefCampo& otro : Campos_Pagina(campo.pagina))
        if (&otro != &campo && Titulo_En_Su_Tramo(otro) == titulo)
            return titulo + " (" + Recortar(campo.grupo) + ")";
    // No other field of the page shares the title, so no group is added.
    return titulo;
}

// Linear scan with an exact, case-sensitive match on the cell text, returning the first field
// found; "c136" or " C136" finds nothing.
const DefCampo* Buscar_Campo_De_Celda(std::string_view celda) {
    for (const DefCampo& d : kCampos)
        if (celda == d.celda) return &d;
    return nullptr;
}

// The next field by index on the same page, jumping over gaps in the numbering. After the last
// field of a page it returns null and never moves to another page: (5,20) is followed by (5,21),
// and (0,22) by nothing.
const DefCampo* Campo_Siguiente(const DefCampo& campo) {
    const auto pagina = Campos_Pagina(campo.pagina);
    const auto it = std::upper_bound(pagina.begin(), pagina.end(), campo.indice,
                                     [](int i, const DefCampo& d) { return i < d.indice; });
    return it != pagina.end() ? &*it : nullptr;
}

// Builds runs of adjacent fields with equal group text, so a group that came back after another
// would get a second entry. Example: page 0 gives four groups: " Módulo de plantación" for 0–4, "
// Productos" for 5–7, " Maquinaria" for 8 and " Insumos" for 9–22.
std::vector<GrupoCampos> Grupos_Pagina(int pagina) {
    std::vector<GrupoCampos> grupos;
    const auto campos = Campos_Pagina(pagina);
    for (std::size_t desde = 0, hasta = 0; desde < campos.size(); desde = hasta) {
        while (hasta < campos.size() && Mismo_Texto(campos[hasta].grupo, campos[desde].grupo)) ++hasta;
        grupos.push_back({campos[desde].grupo, campos.subspan(desde, hasta - desde)});
    }
    return grupos;
}

// Unlike Grupos_Pagina, this collects every field of the page with the same group wherever it
// sits, campo included. A destination field gets the three fields (5,36) to (5,38).
std::vector<const DefCampo*> Campos_Del_Grupo(const DefCampo& campo) {
    std::vector<const DefCampo*> grupo;
    for (const DefCampo& d : Campos_Pagina(campo.pagina))
        if (Mismo_Texto(d.grupo, campo.grupo)) grupo.push_back(&d);
    return grupo;
}

std::span<const DefSubpagina> Subpaginas(int pagina) {
    return Tramo_Pagina(std::span<const DefSubpagina>(kSubpaginas), pagina);
}

// Gives 0 on a page without subpages; on page 1, index 42 gives 1 and index 38 gives 0.
int Subpagina(const DefCampo& campo) {
    const auto subpaginas = Subpaginas(campo.pagina);
    int subpagina = 0;
    for (std::size_t k = 0; k < subpaginas.size(); ++k)
        if (campo.indice >= subpaginas[k].desde) subpagina = static_cast<int>(k);
    return subpagina;
}

std::span<const EncabezadoCajas> Encabezados() { return kEncabezados; }

// Exact key match: only the field that opens a header row finds it, unlike the range search used
// for titles; (2,3) gets null.
const EncabezadoCajas* Encabezado_Antes_De(const DefCampo& campo) {
    for (const EncabezadoCajas& e : kEncabezados)
        if (e.antes_de == Clave_De(campo)) return &e;
    return nullptr;
}

// The first row matching both type and moment decides; no match gives null.
const char* Aviso_Tope(TipoCampo tipo, Momento momento) {
    for (const ControlTope& c : kControlesTope)
        if (c.tipo == tipo && c.momento == momento) return c.aviso;
    return nullptr;
}

// Matched by page and group text; every field outside the destination group gets null.
const SumaGrupo* Suma_De(const DefCampo& campo) {
    for (const SumaGrupo& s : kSumas)
        if (s.pagina == campo.pagina && Mismo_Texto(s.grupo, campo.grupo)) return &s;
    return nullptr;
}

// Only the cuotas and gracia fields of a loan find it: (6,7) finds loan 1, while the amount and
// interest fields, such as (6,4) and (6,5), get null.
const PlazoPrestamo* Plazo_De(const DefCampo& campo) {
    for (const PlazoPrestamo& p : kPrestamos)
        if (p.cuotas == Clave_De(campo) || p.gracia == Clave_De(campo)) return &p;
    return nullptr;
}

std::span<const Habilitacion> Habilitaciones() { return kHabilitaciones; }

// The first row for the field; a field with no enablement rule gets null.
const Habilitacion* Habilitacion_De(const DefCampo& campo) {
    for (const Habilitacion& h : kHabilitaciones)
        if (h.campo == Clave_De(campo)) return &h;
    return nullptr;
}

// Page 4 returns two keys, one for each preplantation method; each other page 0 to 7 returns one,
// and any other page none.
std::span<const ClaveCampo> Primeros_Campos(int pagina) {
    return Tramo_Pagina(std::span<const ClaveCampo>(kPrimerosCampos), pagina);
}

// Built on the first call by a function-local static, whose initialization C++ runs once even with
// concurrent callers; every later call returns the same vector.
const std::vector<VariableEstudio>& Variables_Tornado() {
    static const std::vector<VariableEstudio> variables = [] {
        // Los rubros de la página de inversiones son sus montos y costos; los
        // porcentajes de participación no se mueven.
        std::vector<ClaveCampo> inversiones;
        // Keeps only the Llano fields of page 1, which are its 30 amounts; the 21 participation
        // percents are left out.
        for (const DefCampo& c : Campos_Pagina(1))
            if (c.tipo == TipoCampo::Llano) inversiones.push_back(Clave_De(c));
        // Twelve variables in this order; the last one gathers all the investment amounts into one
        // entry.
        return std::vector<VariableEstudio>{
            {"Precio exportación", {kPrecioExportacion}},
            {"Precio mercado interno", {kPrecioMercadoInterno}},
            {"Precio industria", {kPrecioIndustria}},
            {"Rendimiento máximo por planta", {kRendimientoMaximo}},
            {"Jornal no calificado", {{0, 10}}},
            {"Jornal calificado", {{0, 11}}},
            {"Sueldo fijo", {{0, 12}}},
            {"Precio de la planta", {{0, 9}}},
            {"Costo de hora máquina", {kHoraMaquinaContratada}},
            {"Gastos de cosecha y empaque", {{5, 31}, {5, 32}}},
            {"Tasa de descuento", {kTasaDescuento}},
            {"Rubros de inversión", inversiones},
        };
    }();
    return variables;
}

}  // namespace cereza
