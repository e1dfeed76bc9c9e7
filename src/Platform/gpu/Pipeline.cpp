/*
 * Builds compute and drawing pipelines from compiled shaders. `compute` and `quad` go the same
 * way: the private constructor derives the set layout and the pipeline layout from the
 * `Interface`, a `Stage` for each shader loads its module and attaches the specialisation
 * constants, and one Vulkan call compiles the result. The layouts must exist before that call, and
 * the stages must live until it returns, because its arguments point into them. If a step throws,
 * what was already made is released with the half-built `Pipeline`.
 */
#include "Platform/gpu/Pipeline.h"

#include <array>

namespace lumivar::platform::gpu {

/// One shader, for as long as a pipeline is being made of it.
class Pipeline::Stage {
public:
    // `specialisation_` will point at `entries_` and at the values in the pipeline's own
    // `interface_`, not at copies, so the pipeline must outlive the stage.
    Stage(const Pipeline& pipeline, VkShaderStageFlagBits stage, Code code)
        : stage_(stage), module_(pipeline.device_->handle(), vkCreateShaderModule,
                                 VkShaderModuleCreateInfo{.sType = VK_STRUCTURE_TYPE_SHADER_MODULE_CREATE_INFO,
                                                          .codeSize = code.size_bytes(),
                                                          .pCode = code.data()},
                                 "loading a shader") {
        const std::span values = pipeline.interface_.specialisation;
        // The values lie side by side, four bytes each, so constant 2 is found at offset 8.
        // Without values no entry is made and the count is 0.
        for (std::uint32_t id = 0; id < values.size(); ++id)
            entries_.push_back({id, id * std::uint32_t{sizeof values[0]}, sizeof values[0]});
        specialisation_ = {static_cast<std::uint32_t>(values.size()), entries_.data(), values.size_bytes(),
                           values.data()};
    }

    // The result points into this stage, so it holds only while the stage exists and stays where
    // it is. Each shader's entry point has to be called `main`.
    VkPipelineShaderStageCreateInfo info() const {
        return {.sType = VK_STRUCTURE_TYPE_PIPELINE_SHADER_STAGE_CREATE_INFO,
                .stage = stage_,
                .module = module_,
                .pName = "main",
                .pSpecializationInfo = &specialisation_};
    }

private:
    VkShaderStageFlagBits stage_;
    Handle<VkShaderModule, vkDestroyShaderModule> module_;
    std::vector<VkSpecializationMapEntry> entries_;
    VkSpecializationInfo specialisation_;
};

Pipeline::Pipeline(DeviceRef device, Interface interface, VkShaderStageFlags stages)
    : device_(std::move(device)), interface_(std::move(interface)), stages_(stages) {
    std::vector<VkDescriptorSetLayoutBinding> bindings;
    // A binding's number is its place in the list, as the size is read before the entry is added:
    // the first gets 0. Each is a single descriptor, visible to all stages of the pipeline. The
    // cast works because the values of `Binding` are Vulkan's descriptor types.
    for (const Binding binding : interface_.bindings)
        bindings.push_back(
            {static_cast<std::uint32_t>(bindings.size()), static_cast<VkDescriptorType>(binding), 1, stages});
    const VkDescriptorSetLayoutCreateInfo set{.sType = VK_STRUCTURE_TYPE_DESCRIPTOR_SET_LAYOUT_CREATE_INFO,
                                              .bindingCount = static_cast<std::uint32_t>(bindings.size()),
                                              .pBindings = bindings.data()};
    setLayout_ = {device_->handle(), vkCreateDescriptorSetLayout, set, "describing a pipeline's resources"};

    // The full range is declared however little the shaders read, so a push of up to 128 bytes
    // fits each of these layouts. It has to name the same `stages`.
    const VkPushConstantRange constants{stages, 0, maxPushConstantBytes};
    const VkPipelineLayoutCreateInfo layout{.sType = VK_STRUCTURE_TYPE_PIPELINE_LAYOUT_CREATE_INFO,
                                            .setLayoutCount = 1,
                                            .pSetLayouts = setLayout_.address(),
                                            .pushConstantRangeCount = 1,
                                            .pPushConstantRanges = &constants};
    layout_ = {device_->handle(), vkCreatePipelineLayout, layout, "laying out a pipeline"};
}

PipelineRef Pipeline::compute(DeviceRef device, Code kernel, Interface interface) {
    // `new`, because `std::make_shared` could not reach the private constructor. `device` is
    // copied and not moved, as it is needed again below.
    std::shared_ptr<Pipeline> made(new Pipeline(device, std::move(interface), VK_SHADER_STAGE_COMPUTE_BIT));
    const Stage stage(*made, VK_SHADER_STAGE_COMPUTE_BIT, kernel);
    const VkComputePipelineCreateInfo info{
        .sType = VK_STRUCTURE_TYPE_COMPUTE_PIPELINE_CREATE_INFO, .stage = stage.info(), .layout = made->layout_};
    VkPipeline pipeline{};
    check(vkCreateComputePipelines(device->handle(), {}, 1, &info, nullptr, &pipeline), "compiling a kernel");
    made->pipeline_ = {device->handle(), pipeline};
    return made;
}

PipelineRef Pipeline::quad(DeviceRef device, Code vertex, Code fragment, Interface interface, VkFormat target,
                           Blend blend) {
    std::shared_ptr<Pipeline> made(
        new Pipeline(device, std::move(interface), VK_SHADER_STAGE_VERTEX_BIT | VK_SHADER_STAGE_FRAGMENT_BIT));
    const Stage vertexStage(*made, VK_SHADER_STAGE_VERTEX_BIT, vertex);
    const Stage fragmentStage(*made, VK_SHADER_STAGE_FRAGMENT_BIT, fragment);
    // Both entries refer to data inside their stages, which is why the stages are named variables
    // and not temporaries.
    const std::array stages{vertexStage.info(), fragmentStage.info()};

    // Left empty, so the vertex shader has to work out the four corners by itself, for instance
    // from the vertex index.
    const VkPipelineVertexInputStateCreateInfo input{VK_STRUCTURE_TYPE_PIPELINE_VERTEX_INPUT_STATE_CREATE_INFO};
    const VkPipelineInputAssemblyStateCreateInfo assembly{
        .sType = VK_STRUCTURE_TYPE_PIPELINE_INPUT_ASSEMBLY_STATE_CREATE_INFO,
        .topology = VK_PRIMITIVE_TOPOLOGY_TRIANGLE_STRIP};
    // Only the counts are fixed here. The rectangles are dynamic state, which has to be set while
    // recording, before a draw.
    const VkPipelineViewportStateCreateInfo viewport{
        .sType = VK_STRUCTURE_TYPE_PIPELINE_VIEWPORT_STATE_CREATE_INFO, .viewportCount = 1, .scissorCount = 1};
    // The cull mode is left at zero, which means none, so the winding of the strip does not
    // matter.
    const VkPipelineRasterizationStateCreateInfo raster{
        .sType = VK_STRUCTURE_TYPE_PIPELINE_RASTERIZATION_STATE_CREATE_INFO, .lineWidth = 1};
    const VkPipelineMultisampleStateCreateInfo samples{.sType =
                                                           VK_STRUCTURE_TYPE_PIPELINE_MULTISAMPLE_STATE_CREATE_INFO,
                                                       .rasterizationSamples = VK_SAMPLE_COUNT_1_BIT};
    // Premultiplied blending gives source + destination x (1 - source alpha): a source of 0.25
    // with alpha 0.5 over 0.6 becomes 0.25 + 0.6 x 0.5 = 0.55. With `replace` the factors are
    // ignored and the source overwrites the target, alpha included.
    const VkPipelineColorBlendAttachmentState attachment{.blendEnable = blend == Blend::premultiplied,
                                                         .srcColorBlendFactor = VK_BLEND_FACTOR_ONE,
                                                         .dstColorBlendFactor = VK_BLEND_FACTOR_ONE_MINUS_SRC_ALPHA,
                                                         .srcAlphaBlendFactor = VK_BLEND_FACTOR_ONE,
                                                         .dstAlphaBlendFactor = VK_BLEND_FACTOR_ONE_MINUS_SRC_ALPHA,
                                                         .colorWriteMask =
                                                             VK_COLOR_COMPONENT_R_BIT | VK_COLOR_COMPONENT_G_BIT |
                                                             VK_COLOR_COMPONENT_B_BIT | VK_COLOR_COMPONENT_A_BIT};
    const VkPipelineColorBlendStateCreateInfo blending{.sType =
                                                           VK_STRUCTURE_TYPE_PIPELINE_COLOR_BLEND_STATE_CREATE_INFO,
                                                       .attachmentCount = 1,
                                                       .pAttachments = &attachment};
    constexpr std::array setPerDraw{VK_DYNAMIC_STATE_VIEWPORT, VK_DYNAMIC_STATE_SCISSOR};
    const VkPipelineDynamicStateCreateInfo dynamic{.sType = VK_STRUCTURE_TYPE_PIPELINE_DYNAMIC_STATE_CREATE_INFO,
                                                   .dynamicStateCount = setPerDraw.size(),
                                                   .pDynamicStates = setPerDraw.data()};
    // The render pass belongs to the device and is made for one format, so the pipeline cannot
    // draw into images of a format other than `target`.
    const VkGraphicsPipelineCreateInfo info{.sType = VK_STRUCTURE_TYPE_GRAPHICS_PIPELINE_CREATE_INFO,
                                            .stageCount = stages.size(),
                                            .pStages = stages.data(),
                                            .pVertexInputState = &input,
                                            .pInputAssemblyState = &assembly,
                                            .pViewportState = &viewport,
                                            .pRasterizationState = &raster,
                                            .pMultisampleState = &samples,
                                            .pColorBlendState = &blending,
                                            .pDynamicState = &dynamic,
                                            .layout = made->layout_,
                                            .renderPass = device->renderPass(target)};
    VkPipeline pipeline{};
    check(vkCreateGraphicsPipelines(device->handle(), {}, 1, &info, nullptr, &pipeline), "compiling shaders");
    made->pipeline_ = {device->handle(), pipeline};
    return made;
}

} // namespace lumivar::platform::gpu
