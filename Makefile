# Órdenes de todos los días. Cada una instala lo que falte (paquetes de
# Debian), configura y compila antes de hacer lo suyo.
BUILD_DIR ?= build
JOBS ?= 2
TIPO ?= RelWithDebInfo

.PHONY: all deps configurar compilar compilar-programa run test bench capturas paquete sanitizers fuzz nucleo nucleo-web web web-test bench-web web-run web-e2e web-npm web-capturas clean

# Sin los "Entering directory" de cada make anidado.
MAKEFLAGS += --no-print-directory

all: compilar

deps:
	scripts/instalar-dependencias.sh

configurar: deps
	cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=$(TIPO)

compilar: configurar
	cmake --build $(BUILD_DIR) -j$(JOBS)

# Solo el programa y sus compañeros, sin pruebas ni mediciones: la primera
# vez tarda la mitad.
compilar-programa: configurar
	cmake --build $(BUILD_DIR) -j$(JOBS) --target cereza cereza-modelo

run: compilar-programa
	@$(BUILD_DIR)/cereza

# Después, el núcleo solo: sin Qt y en WebAssembly, y su enlace a JavaScript
# comparado con cereza-modelo en Node, y las páginas web en Chromium (unos 6
# minutos más).
test: compilar
	cd $(BUILD_DIR) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j$(JOBS)
	$(MAKE) nucleo nucleo-web web-test web-e2e

bench: compilar
	$(BUILD_DIR)/bench/bench_modelo
	$(BUILD_DIR)/bench/bench_proceso
	$(BUILD_DIR)/bench/bench_comparacion
	$(BUILD_DIR)/bench/bench_informe
	$(BUILD_DIR)/bench/bench_base

# Las pruebas con AddressSanitizer y UndefinedBehaviorSanitizer, en su propia
# carpeta y sin mediciones. Toda falla detiene la prueba. Quedan afuera, sin
# compilarse, las del navegador (pruebas_navegador) y las del informe en PDF
# (pruebas_informe), y de las ventanas las que dibujan con el navegador de
# verdad (ElInforme… y …ConNavegador): abortan dentro de la propia biblioteca
# de Qt al soltar una página dibujada (new-delete-type-mismatch en
# QtWebEngineCore), no en nuestro código. Las
# fugas que se callan son solo de bibliotecas ajenas (scripts/fugas-ajenas.supp).
SAN_DIR ?= build-san
SAN_ENTORNO = ASAN_OPTIONS=halt_on_error=1:detect_leaks=1 \
	UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
	LSAN_OPTIONS=suppressions=$(CURDIR)/scripts/fugas-ajenas.supp:print_suppressions=0
sanitizers: deps
	cmake -S . -B $(SAN_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCEREZA_SANITIZADORES=ON -DCEREZA_BENCH=OFF
	$(SAN_ENTORNO) cmake --build $(SAN_DIR) -j$(JOBS)
	cd $(SAN_DIR) && $(SAN_ENTORNO) QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j$(JOBS) -E 'ElInforme|ConNavegador'

# libFuzzer sobre el modelo y el lector de archivos de casos: cada objetivo de fuzz/ corre SEGUNDOS segundos a
# partir de sus semillas (fuzz/semillas/) y de lo que juntó antes. Lo que
# falla queda en $(FUZZ_DIR)/hallazgos/. No va en la integración continua.
FUZZ_DIR ?= build-fuzz
SEGUNDOS ?= 60
OBJETIVOS_FUZZ = formula cargador numeros puente archivo_casos
fuzz: deps
	scripts/instalar-dependencias.sh --fuzz
	cmake -S . -B $(FUZZ_DIR) -DCMAKE_CXX_COMPILER=clang++-14 -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	      -DCEREZA_FUZZ=ON -DCEREZA_PRUEBAS=OFF -DCEREZA_BENCH=OFF
	cmake --build $(FUZZ_DIR) -j$(JOBS) --target $(addprefix fuzz_,$(OBJETIVOS_FUZZ))
	mkdir -p $(FUZZ_DIR)/hallazgos
	for o in $(OBJETIVOS_FUZZ); do \
	  mkdir -p $(FUZZ_DIR)/corpus/$$o && \
	  ASAN_SYMBOLIZER_PATH=/usr/lib/llvm-14/bin/llvm-symbolizer \
	  $(FUZZ_DIR)/fuzz/fuzz_$$o -max_total_time=$(SEGUNDOS) -print_final_stats=1 \
	      -artifact_prefix=$(FUZZ_DIR)/hallazgos/$$o- $(FUZZ_DIR)/corpus/$$o fuzz/semillas/$$o || exit 1; \
	done

# Solo el núcleo (las bibliotecas sin Qt y sus pruebas), como con un compilador
# que no tiene Qt: buscar Qt, PostgreSQL o pkg-config falla en voz alta.
NUCLEO_DIR ?= build-nucleo
SIN_QT = -DCEREZA_SOLO_NUCLEO=ON -DCMAKE_DISABLE_FIND_PACKAGE_Qt6=ON \
	-DCMAKE_DISABLE_FIND_PACKAGE_PostgreSQL=ON -DCMAKE_DISABLE_FIND_PACKAGE_PkgConfig=ON
nucleo: deps
	cmake -S . -B $(NUCLEO_DIR) --no-warn-unused-cli -DCMAKE_BUILD_TYPE=$(TIPO) $(SIN_QT)
	cmake --build $(NUCLEO_DIR) -j$(JOBS)
	cd $(NUCLEO_DIR) && ctest --output-on-failure -j$(JOBS)

# El núcleo en WebAssembly con el emscripten de Debian, y sus pruebas en Node.
# em++ busca acorn en NODE_PATH; el Node de Debian 12 corre lo que sale de
# emscripten 3.1.6 solo sin su fetch experimental.
NUCLEO_WEB_DIR ?= build-nucleo-web
NODO_WEB = NODE_PATH=/usr/share/nodejs
nucleo-web: deps
	$(NODO_WEB) emcmake cmake -S . -B $(NUCLEO_WEB_DIR) --no-warn-unused-cli -DCMAKE_BUILD_TYPE=Release $(SIN_QT) \
	    "-DCMAKE_CROSSCOMPILING_EMULATOR=node;--no-experimental-fetch"
	$(NODO_WEB) cmake --build $(NUCLEO_WEB_DIR) -j$(JOBS)
	cd $(NUCLEO_WEB_DIR) && ctest --output-on-failure -j$(JOBS)

# La edición web: el núcleo y su enlace a JavaScript en un módulo ES
# (build-web/cereza.mjs y cereza.wasm, con nucleo.mjs que lo envuelve), para
# el navegador, sus trabajadores y Node. Sin pruebas del núcleo (son las de
# nucleo-web).
WEB_DIR ?= build-web
# Lo que se sirve: las páginas, el módulo y sus piezas, sin los archivos de la compilación.
SITIO_WEB = $(WEB_DIR)/sitio
web: deps
	$(NODO_WEB) emcmake cmake -S . -B $(WEB_DIR) --no-warn-unused-cli -DCMAKE_BUILD_TYPE=Release $(SIN_QT) \
	    "-DCMAKE_CROSSCOMPILING_EMULATOR=node;--no-experimental-fetch" -DCEREZA_WEB=ON -DCEREZA_PRUEBAS=OFF
	$(NODO_WEB) cmake --build $(WEB_DIR) -j$(JOBS) --target cereza-web cereza-web-app

# La edición web servida en http://localhost:$(PUERTO_WEB) (cualquier servidor
# de archivos sirve: build-web/ no necesita nada más).
PUERTO_WEB ?= 8080
web-run: web
	@echo "Cereza en http://localhost:$(PUERTO_WEB)/"
	python3 -m http.server $(PUERTO_WEB) --bind 127.0.0.1 --directory $(SITIO_WEB)

# Las pruebas de las páginas en Chromium sin pantalla (web/pruebas-navegador/):
# sirven build-web/ en un puerto libre. Chromium de Debian y playwright-core
# (web/package-lock.json).
web-e2e: web web-npm
	CEREZA_WEB=$(CURDIR)/$(SITIO_WEB) node --test web/pruebas-navegador/

web-npm:
	cd web && npm ci --no-audit --no-fund

# Las cifras de la edición web en Chromium sin pantalla (no es una prueba):
# bytes de la primera visita, arranque, recálculo en WebAssembly frente a la
# máquina, dejar un campo y 10.000 simulaciones de riesgo. La tabla queda en
# $(WEB_DIR)/mediciones.txt.
bench-web: web web-npm configurar
	cmake --build $(BUILD_DIR) -j$(JOBS) --target bench_modelo
	CEREZA_WEB=$(CURDIR)/$(SITIO_WEB) BENCH_MODELO=$(CURDIR)/$(BUILD_DIR)/bench/bench_modelo \
	    node web/pruebas-navegador/mediciones.mjs

# Capturas de las páginas (escritorio y teléfono) en docs/capturas/web-*.png.
web-capturas: web web-npm
	CEREZA_WEB=$(CURDIR)/$(SITIO_WEB) node web/pruebas-navegador/capturas.mjs $(CURDIR)/docs/capturas

# Las pruebas del enlace en Node (web/pruebas/): lo que da el módulo tiene que
# ser lo que da cereza-modelo, compilado en $(BUILD_DIR).
web-test: web configurar
	cmake --build $(BUILD_DIR) -j$(JOBS) --target cereza-modelo cereza-modelo-completo cereza_base_datos
	CEREZA_WEB=$(CURDIR)/$(SITIO_WEB) CEREZA_NATIVO=$(CURDIR)/$(BUILD_DIR) \
	    node --no-experimental-fetch --test web/pruebas/

# Capturas del README, sobre una copia de la carpeta del programa.
capturas: compilar
	cmake --build $(BUILD_DIR) --target cereza-capturas -j$(JOBS)
	rm -rf $(BUILD_DIR)/capturas && mkdir -p $(BUILD_DIR)/capturas docs/capturas
	cp -r $(BUILD_DIR)/db $(BUILD_DIR)/flash $(BUILD_DIR)/help $(BUILD_DIR)/capturas/
	QTWEBENGINE_DISABLE_SANDBOX=1 $(BUILD_DIR)/cereza-capturas $(BUILD_DIR)/capturas docs/capturas
	QTWEBENGINE_DISABLE_SANDBOX=1 $(BUILD_DIR)/cereza-modelo --db $(BUILD_DIR)/capturas/db/data.db --caso 1 \
	    --informe $(BUILD_DIR)/capturas/informe.pdf
	for h in 1 2 4; do pdftoppm -f $$h -l $$h -singlefile -r 70 -png $(BUILD_DIR)/capturas/informe.pdf docs/capturas/informe-$$h; done
	for f in lista principal pagina-0-marco resultados grafico grafico-grande tabla analisis-indicadores analisis-equilibrio analisis-tabla analisis-tornado comparacion riesgo riesgo-graficos informe-1 informe-2; do cp docs/capturas/$$f.png data/help/img/; done
	$(MAKE) web-capturas
	cp docs/capturas/web-casos-escritorio.png data/help/img/web-casos.png
	cp docs/capturas/web-resultados-telefono.png data/help/img/web-resultados-telefono.png

# Paquete de Debian en $(BUILD_DIR)/ (cereza_<versión>_<arquitectura>.deb).
paquete: compilar
	cd $(BUILD_DIR) && cpack -G DEB

clean:
	rm -rf $(BUILD_DIR) $(NUCLEO_DIR) $(NUCLEO_WEB_DIR) $(WEB_DIR)
