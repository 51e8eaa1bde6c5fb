# The JUCE modules compiled once into one static library that every target links.
pkg_check_modules(TK_SYSLIBS REQUIRED IMPORTED_TARGET
    flac vorbis vorbisenc vorbisfile ogg libpng libjpeg zlib libcurl freetype2 alsa)
pkg_check_modules(TK_JACK REQUIRED jack)

add_library(tk_juce STATIC)
target_link_libraries(tk_juce
    PRIVATE
        juce::juce_core juce::juce_events juce::juce_data_structures
        juce::juce_graphics juce::juce_gui_basics juce::juce_gui_extra
        juce::juce_audio_basics juce::juce_audio_formats juce::juce_audio_devices
        juce::juce_dsp juce::juce_cryptography
    PUBLIC
        juce::juce_recommended_config_flags
        PkgConfig::TK_SYSLIBS Threads::Threads ${CMAKE_DL_LIBS})
target_compile_definitions(tk_juce PUBLIC
    JUCE_STANDALONE_APPLICATION=1
    JUCE_GLOBAL_MODULE_SETTINGS_INCLUDED=1
    JUCE_WEB_BROWSER=0
    JUCE_USE_CURL=1
    JUCE_LOAD_CURL_SYMBOLS_LAZILY=0
    JUCE_ALSA=1
    JUCE_JACK=1
    JUCE_JACK_CLIENT_NAME="KORVEL"
    JUCE_DISPLAY_SPLASH_SCREEN=0
    JUCE_REPORT_APP_USAGE=0
    JUCE_USE_XRANDR=1
    JUCE_MODAL_LOOPS_PERMITTED=1
    JUCE_STRICT_REFCOUNTEDPOINTER=1
    JUCE_SILENCE_XCODE_15_LINKER_WARNING=1)
target_include_directories(tk_juce PUBLIC ${TK_JACK_INCLUDE_DIRS})
set_target_properties(tk_juce PROPERTIES POSITION_INDEPENDENT_CODE ON)
target_include_directories(tk_juce INTERFACE
    "$<TARGET_PROPERTY:tk_juce,INCLUDE_DIRECTORIES>")
target_compile_definitions(tk_juce INTERFACE
    "$<TARGET_PROPERTY:tk_juce,COMPILE_DEFINITIONS>")
