# Órdenes de todos los días. Cada una instala lo que falte (paquetes de
# Debian), configura y compila antes de hacer lo suyo.
BUILD_DIR ?= build
JOBS ?= 2
TIPO ?= RelWithDebInfo

.PHONY: all deps configurar compilar run test bench capturas paquete clean

all: compilar

deps:
	scripts/instalar-dependencias.sh

configurar: deps
	cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=$(TIPO)

compilar: configurar
	cmake --build $(BUILD_DIR) -j$(JOBS)

run: compilar
	$(BUILD_DIR)/cereza

test: compilar
	cd $(BUILD_DIR) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j$(JOBS)

bench: compilar
	$(BUILD_DIR)/bench/bench_modelo

# Capturas del README, sobre una copia de la carpeta del programa.
capturas: compilar
	cmake --build $(BUILD_DIR) --target cereza-capturas -j$(JOBS)
	rm -rf $(BUILD_DIR)/capturas && mkdir -p $(BUILD_DIR)/capturas docs/capturas
	cp -r $(BUILD_DIR)/db $(BUILD_DIR)/flash $(BUILD_DIR)/help $(BUILD_DIR)/capturas/
	QTWEBENGINE_DISABLE_SANDBOX=1 $(BUILD_DIR)/cereza-capturas $(BUILD_DIR)/capturas docs/capturas
	for f in lista principal resultados grafico tabla; do cp docs/capturas/$$f.png data/help/img/; done

# Paquete de Debian en $(BUILD_DIR)/ (cereza_<versión>_<arquitectura>.deb).
paquete: compilar
	cd $(BUILD_DIR) && cpack -G DEB

clean:
	rm -rf $(BUILD_DIR)
